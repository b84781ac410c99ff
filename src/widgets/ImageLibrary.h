#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace tarvonel::widgets {

// The program's own pictures, drawn in code so that they stay crisp and need no files.
// Indices of the shared 16 x 16 image list of tabs and menus.
enum ImageIndex {
    ImageProcesses = 0,
    ImageMonitor = 1,
    ImageAbout = 2,
    ImageExit = 3,
    ImageProgram = 4,
    ImageDelete = 5,
    ImageAdd = 6,
    ImageModeOpen = 7,  // small blue ball
    ImageModeClose = 8, // small red ball
    ImageLog = 9,
    ImageOpen = 10,
    ImageClose = 11,
    ImageSettings = 12,
    ImageRefresh = 13,
    ImageKillAndDelete = 14,
    ImageHelp = 15,
    ImageSave = 16,
    ImagePrint = 17,
    ImageCount = 18
};

class ImageLibrary {
public:
    // One 16 x 16 picture of the image list; an empty pixmap for an index out of range.
    static QPixmap image(int index);
    static QIcon icon(int index);
    // The program's icon, for the tray and the window (several sizes).
    static QIcon programIcon();
    // Paints the program's icon into a square of `size` pixels at the painter's origin; the
    // build draws the installed icons with it, bitmaps and the scalable one alike.
    static void paintProgramIcon(QPainter& painter, int size);
    // The side banner of the tray menu, 28 x 259.
    static QPixmap menuBanner();
    // The decorative 32 x 32 pictures of the settings page's left strip.
    static QPixmap decoration(int index);
    static int decorationCount();
};

} // namespace tarvonel::widgets
