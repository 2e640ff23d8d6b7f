# Precompiled headers for the libraries with many sources (LUMIQO_PCH). Parsing the
# Qt, OpenCV and standard headers again in every source is most of a debug build's
# compile time; a fresh CI build compiles each library's header set once instead.
# Off by default: with ccache a precompiled header costs more cache hits than it saves.

set(LUMIQO_PCH_GUI
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QImage> <QObject> <QPainter> <QString>
    <QStringList> <QTimer>
    <algorithm> <atomic> <chrono> <cmath> <cstring> <functional> <map> <memory> <mutex> <string>
    <thread> <vector>)
set(LUMIQO_PCH_WIDGETS ${LUMIQO_PCH_GUI}
    <QApplication> <QDialog> <QKeyEvent> <QLabel> <QMouseEvent> <QPixmap> <QPointer> <QWidget>)

# Every test program parses GoogleTest and the widget and test headers: one header
# set for all of them, compiled once by a program of its own (an executable, so the
# position-independence flags match the tests' and the compiler accepts it).
set(LUMIQO_PCH_TESTS ${LUMIQO_PCH_WIDGETS} <gtest/gtest.h>)

# lumiqo_precompile_headers(GUI target... WIDGETS target... OPENCV target...)
function(lumiqo_precompile_headers)
    cmake_parse_arguments(P "" "" "GUI;WIDGETS;OPENCV" ${ARGN})
    foreach(t ${P_GUI})
        target_precompile_headers(${t} PRIVATE ${LUMIQO_PCH_GUI})
    endforeach()
    foreach(t ${P_WIDGETS})
        target_precompile_headers(${t} PRIVATE ${LUMIQO_PCH_WIDGETS})
    endforeach()
    foreach(t ${P_OPENCV})
        target_precompile_headers(${t} PRIVATE ${LUMIQO_PCH_GUI} <opencv2/core.hpp> <opencv2/imgproc.hpp>)
    endforeach()
endfunction()
