// Fixture and frame helpers shared by the simulation tests.
#pragma once

#include "sdk/Pendric.h"
#include "sdk/Sensilo.h"
#include "sdk/SimControl.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A fresh simulation with the given cameras, both SDKs started, no frame pacing.
class SimTest : public ::testing::Test {
protected:
    void Use(const std::string& spec)
    {
        sdksim::ResetAll();
        std::string error;
        ASSERT_TRUE(sdksim::SetCameras(spec, &error)) << error;
        sdksim::SetPacing(false);
        ASSERT_EQ(sensilo::InitDevice("/tmp/"), SDK_OK);
        ASSERT_EQ(pendric::HdInitDevice("/tmp/"), SDK_OK);
    }
    void TearDown() override
    {
        sensilo::ExitDevice();
        pendric::HdExitDevice();
        sdksim::ResetAll();
    }

    // Next raw frame of a running Sensilo camera (resumes it).
    std::vector<std::uint8_t> Grab(const char* dev, int* code = nullptr)
    {
        sensilo::ResumeDevice(dev);
        std::vector<std::uint8_t> raw(std::size_t(sensilo::RecvMemSize(dev)));
        int r = SDK_RAW_NONE;
        testsupport::WaitUntil([&] { return (r = sensilo::GetRawData(raw.data(), int(raw.size()), dev)) != SDK_RAW_NONE; });
        if (code) *code = r;
        return raw;
    }
    std::vector<std::uint8_t> Decode(const char* dev, const std::vector<std::uint8_t>& raw)
    {
        std::vector<std::uint8_t> out(std::size_t(sensilo::RecvMemSize(dev)) * 3);
        EXPECT_EQ(sensilo::DecodeRaw2Image(raw.data(), out.data(), dev), SDK_OK);
        return out;
    }
};

// Mean of the 8-bit value of every sample of a frame's pixel data.
inline double MeanLevel(const std::vector<std::uint8_t>& frame)
{
    const SdkFrameHeader h = sdkframe::ReadHeader(frame.data());
    const std::size_t n = std::size_t(h.width) * h.height * h.samplesPerPixel;
    const std::uint8_t* p = frame.data() + h.headerLength;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += h.bitsPerSample == 8 ? p[i] : p[2 * i + 1];
    return sum / double(n);
}

// Histogram block k: 256 counts, low, high.
inline std::vector<std::uint32_t> Block(const std::vector<std::uint8_t>& frame, int k)
{
    const std::uint8_t* b = sdkframe::HistogramBlock(frame.data(), k);
    std::vector<std::uint32_t> v(258);
    for (int i = 0; i < 258; ++i) v[std::size_t(i)] = sdkframe::rd32(b + 4 * i);
    return v;
}
