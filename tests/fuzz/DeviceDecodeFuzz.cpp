// A camera device's Decode fed arbitrary raw frames in the library's raw buffer:
// the first byte chooses display or capture decoding, a dye and the shown
// channel; the rest is the start of the raw frame (its header first).
#include "SimulatedCamera.h"

LUMIQO_FUZZ_TARGET(DeviceDecode)
{
    fuzz::SimulatedCamera& sim = fuzz::Camera();
    fuzz::Reader in(data, size);
    const std::uint8_t control = in.Byte();

    FluorescenceDyeSetting dye;
    dye.applyDye = (control & 2) ? 1 : 0;
    dye.dyeRChannel = 255;
    dye.dyeGChannel = 96;
    dye.dyeBChannel = 0;
    sim.camera->SetFluorescenceDye(&dye);
    sim.camera->SetShowChannel((control >> 2) & 3);

    sim.FillRaw(in.Rest(), in.RestSize());
    DecodedFrame decoded;
    const int result = sim.camera->Decode(sim.raw.get(), sim.frame.get(), 0, 0, control & 1, decoded);
    FUZZ_CHECK(result == 0 || result == 1);
    if (result == 1) {
        const SdkFrameHeader h = sdkframe::ReadHeader(sim.frame.get());
        FUZZ_CHECK(h.valid());
        FUZZ_CHECK(sdkframe::DecodedFrameBytes(h.width, h.height, h.samplesPerPixel, h.bytesPerSample()) <=
                   sim.rawSize * 3);
    }
    int counts[256];
    FUZZ_CHECK(sim.camera->GetLevelsCounts(counts) == 1);
    return 0;
}
