// The zoom the live tool bar's label shows ("25.0%"), read back as a factor, so a
// test judges what the user reads, not the getter the label is made from.
#pragma once

#include <QString>
#include <gtest/gtest.h>

inline float ZoomOfLabel(QString text)
{
    text = text.trimmed();
    EXPECT_TRUE(text.endsWith(QLatin1Char('%'))) << text.toStdString();
    text.chop(1);
    bool ok = false;
    const double percent = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return float(percent / 100.0);
}
