// Table-driven setter tests: each row opens a camera in a fresh manager, arranges
// state, calls one operation and compares its result, the device calls it made in
// order, and the mirrored fields.
#pragma once

#include "RecordingDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct SetterRow {
    const char* name = "";
    int model = CAMERA_MODEL_16;
    int kind = SENSOR_KIND_CMOS;
    int type = CAMERA_TYPE_SENSILO;
    std::function<void(SettingsRig&)> arrange = {};
    std::function<int(CCameraManager&)> act = {};
    int result = OSCU_OK;
    QStringList calls = {};
    std::function<void(SettingsRig&)> check = {};
};

inline void RunRows(const std::vector<SetterRow>& rows)
{
    for (const SetterRow& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsRig rig(row.model, row.kind, row.type);
        ASSERT_NE(rig.device, nullptr);
        if (row.arrange)
            row.arrange(rig);
        rig.Take();
        EXPECT_EQ(row.act(rig.m()), row.result);
        EXPECT_EQ(rig.Take().join(QStringLiteral(" | ")).toStdString(),
                  row.calls.join(QStringLiteral(" | ")).toStdString());
        if (row.check)
            row.check(rig);
    }
}
