#pragma once

#include <QObject>

// The window's life on the real window: the modal windows that must come back with it, the
// prompt that belongs to it, and window-system reports that must not be taken for the user's act.
class WindowKeeperTest : public QObject {
    Q_OBJECT
private slots:
    void aMinimisedQuestionComesBackWithTheWindow();
    void minimisingTheWindowUnderAQuestionKeepsTheTrayAlive();
    void theRealEndQuestionComesBackFromTheTray();
    void thePromptBelongsToTheMainWindowAndOpensWithoutWaiting();
    void aMinimisedPromptComesBackOnEveryRestore();
    void reportsAboutAHiddenWindowOpenNoPrompt();
};
