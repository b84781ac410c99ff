// The answering helper itself: an expected box is answered, an unexpected one fails the running
// test at once (here an expected failure) and is closed, naming its text.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "support/MessageBoxAnswerer.h"

class MessageBoxAnswererTest : public QObject {
    Q_OBJECT
private slots:
    void anExpectedBoxIsAnswered();
    void anUnexpectedBoxFailsTheTestAtOnce();
    void anotherAnswerersAnswerIsNoFailure();
};

void MessageBoxAnswererTest::anExpectedBoxIsAnswered() {
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::No);
    QCOMPARE(QMessageBox::question(nullptr, QStringLiteral("注意"), QStringLiteral("要删除吗？")), QMessageBox::No);
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("要删除吗？"));
}

void MessageBoxAnswererTest::anUnexpectedBoxFailsTheTestAtOnce() {
    MessageBoxAnswerer answerer;
    // Should the answerer leave the box open, this closes it, late enough to tell.
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->reject();
    });
    fallback.start(10000);
    QEXPECT_FAIL("", "the box below is unexpected: the answerer fails the test", Continue);
    QMessageBox::critical(nullptr, QStringLiteral("错误"), QStringLiteral("没想到的消息"));
    QVERIFY(fallback.isActive()); // closed by the answerer, not by the fallback
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("没想到的消息"));
    QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("错误"));
}

void MessageBoxAnswererTest::anotherAnswerersAnswerIsNoFailure() {
    MessageBoxAnswerer outer;
    MessageBoxAnswerer inner;
    inner.answerNextBox(QMessageBox::Yes);
    QCOMPARE(QMessageBox::question(nullptr, QStringLiteral("注意"), QStringLiteral("继续吗？")), QMessageBox::Yes);
    QCOMPARE(inner.boxes().size(), size_t(1));
    QVERIFY(outer.boxes().empty());
}

QTEST_MAIN(MessageBoxAnswererTest)
#include "MessageBoxAnswererTest.moc"
