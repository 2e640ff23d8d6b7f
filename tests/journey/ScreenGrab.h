// What the user sees: the X screen read back as an image, the top-level windows on
// it with their names and places, and a few pixel measures the journey judges by.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

typedef struct _XDisplay Display;

// The whole screen (the root window) as it is now.
QImage GrabScreen(Display* display);

struct ScreenWindow {
    unsigned long id = 0;
    QString name;
    QRect rect; // screen coordinates
};

// The mapped top-level windows, bottom to top.
std::vector<ScreenWindow> VisibleWindows(Display* display);

// Share (0..1) of pixels in `area` whose colour differs between a and b by more
// than `tolerance` in any channel.
double ChangedShare(const QImage& a, const QImage& b, const QRect& area, int tolerance = 8);

// Pixels in `area` close to `colour` (each channel within tolerance).
int CountNear(const QImage& image, const QRect& area, QRgb colour, int tolerance);

// Number of distinct colours in `area` (a picture has many, an empty pane few),
// counted on colours quantised to 5 bits a channel.
int DistinctColours(const QImage& image, const QRect& area);

// Where `picture` appears whole in `area` of the screen (all but a few of its pixels
// within `tolerance` in each channel): the top-left corners of the matches, top to
// bottom, none overlapping another.
std::vector<QPoint> FindPicture(const QImage& screen, const QImage& picture, const QRect& area, int tolerance = 6);
