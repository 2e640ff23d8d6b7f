#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into tests/fuzz/corpus/<target>/.

Pictures come from ImageMagick's command line (Debian package "imagemagick");
the other seeds are built here in the formats our own writers produce. Each seed
is small: the fuzzer grows the corpus itself, in the build folder.

Run from anywhere: python3 tests/fuzz/make-seeds.py
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

# Extension lists of the picture targets: the first input byte picks one.
OPENCV_EXTENSIONS = ["bmp", "jpg", "png", "tif", "pnm", "ras", "jp2", "j2k"]
MAGICK_EXTENSIONS = ["gif", "mng", "jng", "ico", "cur", "tga", "pcx", "wbmp", "wmf", "jpc", "j2c", "pgx", "jbg"]


def convert_tool():
    # Debian's own binary first: a "convert" earlier on PATH may be something else.
    for name in ("/usr/bin/convert-im6.q16", shutil.which("convert-im6.q16"), shutil.which("convert")):
        if name and os.path.exists(name):
            return name
    sys.exit("ImageMagick's convert is missing: apt-get install imagemagick")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def picture_seeds(convert):
    work = tempfile.mkdtemp()
    source = os.path.join(work, "source.png")
    # A 12 x 8 picture with a gradient, a few pure colours and a transparent corner.
    subprocess.check_call([convert, "-size", "12x8", "gradient:red-blue", "-fill", "lime",
                           "-draw", "rectangle 2,2 5,4", "-alpha", "set", "-channel", "A",
                           "-fx", "i<2&&j<2?0:1", "+channel", source])
    variants = [
        # (target list, extension, output name, extra convert options)
        ("opencv", "bmp", "bmp24.bmp", ["-alpha", "off", "-type", "TrueColor"]),
        ("opencv", "bmp", "bmp8-rle.bmp", ["-alpha", "off", "-colors", "16", "-type", "Palette", "-compress", "RLE"]),
        ("opencv", "bmp", "bmp1.bmp", ["-alpha", "off", "-monochrome"]),
        ("opencv", "jpg", "baseline.jpg", ["-alpha", "off", "-quality", "60"]),
        ("opencv", "jpg", "progressive.jpg", ["-alpha", "off", "-interlace", "Plane"]),
        ("opencv", "png", "rgba.png", []),
        ("opencv", "png", "palette.png", ["-colors", "8", "PNG8:"]),
        ("opencv", "png", "grey16.png", ["-colorspace", "Gray", "-depth", "16", "-alpha", "off"]),
        ("opencv", "tif", "lzw.tif", ["-compress", "LZW"]),
        ("opencv", "tif", "rgb16.tif", ["-alpha", "off", "-depth", "16"]),
        ("opencv", "pnm", "p6.pnm", ["-alpha", "off", "PPM:"]),
        ("opencv", "pnm", "p5.pnm", ["-colorspace", "Gray", "-alpha", "off", "PGM:"]),
        ("opencv", "pnm", "p1.pnm", ["-monochrome", "-compress", "none", "PBM:"]),
        ("opencv", "ras", "rle.ras", ["-alpha", "off", "-compress", "RLE", "SUN:"]),
        ("opencv", "jp2", "image.jp2", ["-alpha", "off"]),
        ("magick", "gif", "image.gif", []),
        ("magick", "ico", "image.ico", []),
        ("magick", "tga", "rle.tga", ["-compress", "RLE"]),
        ("magick", "pcx", "image.pcx", ["-alpha", "off"]),
        ("magick", "wbmp", "image.wbmp", ["-monochrome"]),
        ("magick", "jpc", "image.jpc", ["-alpha", "off"]),
        ("magick", "mng", "image.mng", []),
        ("magick", "jbg", "image.jbg", ["-monochrome"]),
    ]
    for group, ext, name, options in variants:
        prefix = ""
        if options and options[-1].endswith(":"):
            prefix = options.pop()
        out = os.path.join(work, name)
        subprocess.check_call([convert, source] + options + [prefix + out])
        with open(out, "rb") as f:
            data = f.read()
        if group == "opencv":
            write("PictureOpenCv", name, bytes([OPENCV_EXTENSIONS.index(ext)]) + data)
        else:
            write("PictureMagick", name, bytes([MAGICK_EXTENSIONS.index(ext)]) + data)
    # PGX as the engine writes it: one header line and the grey samples.
    pgx = b"PG ML + 8 5 3\n" + bytes(range(0, 150, 10))
    write("PictureMagick", "image.pgx", bytes([MAGICK_EXTENSIONS.index("pgx")]) + pgx)
    shutil.rmtree(work)


def ini_seeds():
    write("IniFile", "version.ini",
          b"[Version]\r\nversion=1.0.0.0\r\nversion_id=7\r\n[Url]\r\nurl=http://update.invalid/lumiqo/\r\n"
          b"[File]\r\nfile=Lumiqo_1.pkg\r\n")
    write("IniFile", "note.ini", b'[photo%5B1%5D.jpg]\r\nNote="two\\nlines "\r\n')
    write("IniFile", "ruler.ini",
          b"\xef\xbb\xbf; ruler\r\n[RulerAttribute]\r\nTransparentBK=1\r\nColorRuler=-12\r\nColorBK=16711422\r\n")
    write("IniFile", "odd.ini",
          b"  [ Spaced ]  \n key = 'quoted' \n=novalue\nnoequals\n[spaced]\nKEY=second\r[]\n\n\n")


def settings_restore_seeds():
    manifest = (b"[Backup]\nCompany=Korvane (korvane.example)\nFormat=Lumiqo settings backup\n"
                b"Settings=Lumiqo.settings\nVersion=1\n\n"
                b"[Files]\n1\\Name=MeasureAttribute.ini\n2\\Name=notes.txt\nsize=2\n")
    settings = (b"[Camera]\nMOD16\\CntParam=2\nMOD16\\Param0=Alpha\nMOD16\\Param0_Index=0\n"
                b"MOD16\\ResPreview=1\n\n[ParamMgr]\nCount=7\nFileName=Specimen\nPath=/tmp/pictures/\n\n"
                b"[Recent%20File%20List]\nFile1=/tmp/a.bmp\n\n[Settings]\nPreviewPages=2\n")
    write("SettingsRestore", "backup", manifest + b"\0" + settings)
    foreign = (b"[General]\nForeign=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QRect)\n[ParamMgr]\nCount=99999999999\n"
               b"Path=@ByteArray(/x)\nShell=rm -rf /\n")
    write("SettingsRestore", "foreign", manifest.replace(b"notes.txt", b"../escape") + b"\0" + foreign)


def version_file_seeds():
    write("VersionFile", "server.ini",
          b"[Version]\r\nversion=2.0.0.0\r\nversion_id=8\r\n[Url]\r\nurl=http://update.example/lumiqo/\r\n"
          b"[File]\r\nfile=Lumiqo_2.pkg\r\nsize=1234\r\n"
          b"sha256=" + b"ab" * 32 + b"\r\n[Signature]\r\ned25519=" + b"A" * 86 + b"==\r\n")
    write("VersionFile", "local.ini", b"[Version]\nversion=1.0.0.0\nversion_id=7\n[Url]\nurl=https://u.example:8443/a/\n")


def package(files):
    payload = b""
    trailer = b""
    for name, data in files:
        trailer += struct.pack("<II", len(payload), len(data)) + name + struct.pack("<I", len(name))
        payload += data
    return payload + trailer + struct.pack("<I", len(files)) + b"!QORB_SFX!"


def update_package_seeds():
    write("UpdatePackage", "two-files.pkg", package([(b"Lumiqo", b"program bytes"), (b"skin/title.bmp", b"BM..")]))
    write("UpdatePackage", "backslash.pkg", package([(b"skin\\a.txt", b"a"), (b"version.ini", b"[Version]\n")]))
    write("UpdatePackage", "empty-entry.pkg", package([(b"empty", b"")]))


def raw_frame(width, height, bits, kind, header_length=512):
    bytes_per_sample = 1 if bits == 8 else 2
    row = width * bytes_per_sample
    header = struct.pack("<IHHBBBBHHIIB", 0x31464C53, width, height, bits, 1, kind, 0, header_length, row, 1, 1000, 0)
    header += bytes(header_length - len(header))
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            v = (x * 16 + y * 8) & 0xFF
            pixels += bytes([v]) if bits == 8 else struct.pack("<H", v << 4)
    return header + bytes(pixels)


def frame_seeds():
    frames = {
        "bayer8": raw_frame(16, 12, 8, 1),
        "bayer16": raw_frame(16, 12, 16, 1),
        "mono8-short-header": raw_frame(20, 10, 8, 0, header_length=26),
        "mono12": raw_frame(8, 8, 12, 0),
    }
    for name, frame in frames.items():
        # Display decoding; capture decoding with a dye on channel 1.
        write("DeviceDecode", name + "-display", b"\x01" + frame)
        write("DeviceDecode", name + "-capture-dye", b"\x06" + frame)
        area = struct.pack("<hhhh", 2, 2, 12, 8)
        size = struct.pack("<HH", 7, 5)
        write("SdkFrame", name, b"\x1f" + area + size + frame)


def tiff_seeds(convert):
    # The sample layouts the TIFF path meets: low-bit grey, 16-bit grey and RGB,
    # 32-bit float, CMYK and planar (separate) samples, kept tiny.
    work = tempfile.mkdtemp()
    source = os.path.join(work, "source.png")
    subprocess.check_call([convert, "-seed", "7", "-size", "6x4", "plasma:", "-type", "TrueColor", source])
    variants = [
        ("grey2.tif", ["-colorspace", "Gray", "-depth", "2"]),
        ("grey4.tif", ["-colorspace", "Gray", "-depth", "4"]),
        ("grey16.tif", ["-colorspace", "Gray", "-depth", "16"]),
        ("rgb48.tif", ["-depth", "16"]),
        ("float32.tif", ["-depth", "32", "-define", "quantum:format=floating-point", "-strip"]),
        ("cmyk.tif", ["-colorspace", "CMYK", "-depth", "8"]),
        ("planar.tif", ["-interlace", "plane", "-depth", "8"]),
        ("rgb48-planar-lzw.tif", ["-depth", "16", "-interlace", "plane", "-compress", "LZW"]),
    ]
    for name, options in variants:
        out = os.path.join(work, name)
        subprocess.check_call([convert, source] + options + [out])
        with open(out, "rb") as f:
            write("PictureTiff", name, f.read())
    shutil.rmtree(work)


def avi(width, height, frames, handler, compression):
    """A minimal AVI 1.0 file of one video stream, frames given as encoded chunks."""
    def chunk(tag, data):
        return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")

    def lst(kind, data):
        return chunk(b"LIST", kind + data)

    bits = 24
    avih = struct.pack("<IIIIIIIIII4I", 40000, 0, 0, 0x10, len(frames), 0, 1, 0, width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", handler, 0, 0, 0, 0, 1, 25, 0, len(frames), 0,
                       0xFFFFFFFF, 0, 0, 0, width, height)
    strf = struct.pack("<IiiHH4sIiiII", 40, width, height, 1, bits, compression, 0, 0, 0, 0, 0)
    hdrl = lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    movi = lst(b"movi", b"".join(chunk(b"00db" if compression == b"\0\0\0\0" else b"00dc", f) for f in frames))
    index = b""
    at = 4
    for f in frames:
        tag = b"00db" if compression == b"\0\0\0\0" else b"00dc"
        index += tag + struct.pack("<III", 0x10, at, len(f))
        at += 8 + len(f) + (len(f) % 2)
    body = b"AVI " + hdrl + movi + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def avi_seeds(convert):
    # Uncompressed bottom-up BGR frames, as our recorder writes them, and Motion JPEG.
    width, height = 6, 4
    stride = (width * 3 + 3) & ~3
    frames = []
    for n in range(2):
        rows = b""
        for y in range(height):
            row = bytes((x * 40 + n * 90) & 0xFF for x in range(width) for _ in range(3))
            rows += row + bytes(stride - len(row))
        frames.append(rows)
    write("AviFrame", "raw-two-frames.avi", b"\x01" + avi(width, height, frames, b"DIB ", b"\0\0\0\0"))
    work = tempfile.mkdtemp()
    jpeg = os.path.join(work, "frame.jpg")
    subprocess.check_call([convert, "-size", "16x8", "gradient:red-blue", "-quality", "50", jpeg])
    with open(jpeg, "rb") as f:
        frame = f.read()
    write("AviFrame", "mjpeg.avi", b"\x00" + avi(16, 8, [frame], b"MJPG", b"MJPG"))
    # An odd width with subsampled chroma: swscale's converters work in blocks of pixels.
    subprocess.check_call([convert, "-size", "21x6", "gradient:red-blue", "-quality", "50",
                           "-sampling-factor", "2x2", jpeg])
    with open(jpeg, "rb") as f:
        odd = f.read()
    write("AviFrame", "mjpeg-odd-width.avi", b"\x01" + avi(21, 6, [odd, frame], b"MJPG", b"MJPG"))
    shutil.rmtree(work)


def measure_seeds():
    write("MeasureLayers", "layers.msr",
          b'MensoriaLayers 1\ncurrent 1\nlayer 1 "Background"\n'
          b'item line 0 "" 2 1.5 2 30 20\nitem rectangle 0 "" 2 4 4 12 9\n'
          b'layer 0 "Cells \\"A\\"\\n"\nitem count 2 "" 3 5 5 6 6 7 7\n'
          b'item annotate 0 "note\\twith tab" 2 10 10 20 14\nitem angle 0 "" 3 0 0 10 0 10 10\n'
          b'item polygon 1 "" 4 0 0 8 0 8 8 0 8\nend\n')
    write("MeasureLayers", "arc-and-circles.msr",
          b'MensoriaLayers 1\ncurrent 0\nlayer 1 "Background"\n'
          b'item arc 0 "" 3 0 10 10 0 20 10\nitem circlediameter 0 "" 2 2 2 12 12\n'
          b'item concentric 0 "" 3 10 10 14 10 18 10\nitem parallel 0 "" 3 0 0 10 0 5 5\n'
          b'item perpendicular 0 "" 3 0 0 10 0 5 5\nitem classmark 4 "" 1 3 3\nend\n')
    write("MeasureSettings", "calibration.ini",
          b"\x00[Calibration]\r\nPerPixel=0.34499999999999997\r\nUnit=\"um\"\r\nDecimals=3\r\n"
          b"[Table]\r\nCount=2\r\nName0=\"10x objective\"\r\nPerPixel0=0.5\r\nUnit0=\"um\"\r\n"
          b"Name1=\" edge \"\r\nPerPixel1=1e-3\r\nUnit1=\"mm\"\r\n")
    write("MeasureSettings", "odd-calibration.ini",
          b"\x00[Calibration]\nPerPixel=nan\nUnit=\nDecimals=99\n[Table]\nCount=2147483647\nPerPixel0=-1\n")
    write("MeasureSettings", "ruler.ini",
          b"\x01[RulerAttribute]\r\nTransparentBK=0\r\nColorRuler=255\r\nColorBK=-2147483648\r\n")


def note_seeds():
    # The section is the picture's file name made ini-safe, as the fuzz target names it.
    section = b"[noted %5B1%5D%3D%3B.bmp]\r\n"
    write("PictureNotes", "note.ini", section + b'Note="two\\nlines and a \\\\ backslash "\r\n')
    write("PictureNotes", "long.ini", section + b"Note=" + b"x" * 400 + b"\r\n")
    write("PictureNotes", "other-section.ini", b"[other.bmp]\nNote=not ours\n" + section + b"Note=\n")


def main():
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)
    convert = convert_tool()
    picture_seeds(convert)
    tiff_seeds(convert)
    avi_seeds(convert)
    measure_seeds()
    note_seeds()
    ini_seeds()
    settings_restore_seeds()
    version_file_seeds()
    update_package_seeds()
    frame_seeds()


if __name__ == "__main__":
    main()
