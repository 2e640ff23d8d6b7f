// What the engine needs of the measurement library (layers, items, counters and a
// calibration kept over an image): the object interface of platform/MeasureLibrary.h
// and a factory the program installs. Until one is installed the engine makes no
// measurement object and every measurement operation behaves as it does without one.
#pragma once

#include "platform/MeasureLibrary.h"
#include "platform/WinCompat.h"

#include <functional>
#include <memory>

// Makes the library's object bound to the main view; null when there is no library.
using MeasureFactory = std::function<std::unique_ptr<IVexoMeasure>(HWND view)>;
// Installs the factory (an empty one removes it) and returns the previous one.
MeasureFactory SetMeasureFactory(MeasureFactory factory);
const MeasureFactory& GetMeasureFactory();
