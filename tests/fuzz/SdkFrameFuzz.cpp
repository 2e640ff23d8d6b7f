// The SDK's frame header and the SDK calls that read camera frames: an arbitrary
// frame in the library's buffer for its kind goes through the calls that accept
// raw or decoded frames and, when raw, through the SDK's decode; the decoded result
// goes through the calls that take an area or a size chosen by the user.
//
// Input: 1 byte choosing the calls, 8 bytes of area (four 16-bit values), 4 bytes
// of resize target (two 16-bit values), then the start of the raw frame.
#include "SimulatedCamera.h"

#include <QDir>

#include <vector>

LUMIQO_FUZZ_TARGET(SdkFrame)
{
    fuzz::SimulatedCamera& sim = fuzz::Camera();
    const char* dev = sim.dev.c_str();
    fuzz::Reader in(data, size);
    const std::uint8_t calls = in.Byte();
    SdkRect area;
    area.left = std::int16_t(in.Word());
    area.top = std::int16_t(in.Word());
    area.right = std::int16_t(in.Word());
    area.bottom = std::int16_t(in.Word());
    const int resizeWidth = 1 + in.Word() % 256;
    const int resizeHeight = 1 + in.Word() % 256;
    // The library keeps raw frames in buffers of the SDK's raw size and decoded ones
    // in buffers three times that: the bytes go into the buffer of the kind their
    // header names.
    const bool decodedKind = in.RestSize() > 10 && in.Rest()[10] == SDK_FRAME_DECODED;
    const BYTE* raw = decodedKind ? sim.FillFrame(in.Rest(), in.RestSize()) : sim.FillRaw(in.Rest(), in.RestSize());

    // The header reads the same through both views of it.
    const SdkFrameHeader h = sdkframe::ReadHeader(raw);
    FUZZ_CHECK(h.valid() == (h.magic == SdkFrameHeader::kMagic && h.headerLength >= 26));

    float all = 0, c2 = 0, largest = 0, c1 = 0, c0 = 0;
    if (calls & 1) sensilo::GetImageIntensity(raw, area.left, area.top, area.right - area.left,
                                              area.bottom - area.top, &all, &c2, &largest, &c1, &c0, dev);
    if (calls & 2) sensilo::CalcWhiteBalance(raw, (calls & 4) ? &area : nullptr, dev);
    if (calls & 8) sensilo::CalcFlatfield(raw, 0, dev);
    if (calls & 16) {
        static const int formats[] = {SDK_FORMAT_RAW, SDK_FORMAT_TIFF, SDK_FORMAT_JPEG, SDK_FORMAT_BMP};
        const std::string base = (fuzz::ScratchFolder() + QStringLiteral("/saved")).toStdString();
        sensilo::SaveFile(raw, base.c_str(), formats[(calls >> 5) & 3], dev);
    }

    if (decodedKind) return 0; // decoding takes raw frames
    BYTE* frame = sim.frame.get();
    if (sensilo::DecodeRaw2Image(raw, frame, dev) != SDK_OK) return 0;
    const SdkFrameHeader d = sdkframe::ReadHeader(frame);
    FUZZ_CHECK(d.valid() && d.kind == SDK_FRAME_DECODED);
    FUZZ_CHECK(d.width == h.width && d.height == h.height);
    FUZZ_CHECK(sdkframe::DecodedFrameBytes(d.width, d.height, d.samplesPerPixel, d.bytesPerSample()) <= sim.rawSize * 3);

    sensilo::GetImageIntensity(frame, area.left, area.top, area.right - area.left, area.bottom - area.top, &all, &c2,
                               &largest, &c1, &c0, dev);
    FUZZ_CHECK(all >= 0 && all <= 255.5f && largest >= 0 && largest <= 255.5f);
    std::vector<BYTE> resized(sdkframe::DecodedFrameBytes(resizeWidth, resizeHeight, d.samplesPerPixel,
                                                          d.bytesPerSample()));
    if (sensilo::ResizeImage(frame, resized.data(), resizeWidth, resizeHeight) == SDK_OK) {
        const SdkFrameHeader r = sdkframe::ReadHeader(resized.data());
        FUZZ_CHECK(r.width == resizeWidth && r.height == resizeHeight);
    }
    // Decoding changes the white balance and flat field only through the calls
    // above; put them back for the next input.
    sensilo::SetFlatfieldState(0, dev);
    return 0;
}
