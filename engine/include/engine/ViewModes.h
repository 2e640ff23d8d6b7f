// The document's interaction modes of the main image view (fixed values).
#pragma once

constexpr int VIEW_MODE_PAN = 0;
constexpr int VIEW_MODE_CROP = 1;
constexpr int VIEW_MODE_MEASURE = 2;
