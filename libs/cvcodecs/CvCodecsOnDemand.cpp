// OpenCV's picture codec functions, forwarding to libopencv_imgcodecs, which is
// opened at the first call (see CMakeLists.txt for why). Each forwarder looks its
// function up once, by the name the module exports it under; a module that cannot
// be opened or lacks a function raises cv::Exception, as a failing codec does.
#include <opencv2/imgcodecs.hpp>

#include <dlfcn.h>

#include <string>

namespace {

// The static is initialised once, even when several threads arrive together, and a failed open is
// kept as null, so dlopen is not tried again. The handle is never closed, which keeps the function
// pointers held by the forwarders valid.
void* Module()
{
    // RTLD_NOW binds the module's functions here, so an unresolved one fails the open instead of a
    // later call. RTLD_LOCAL keeps its exports, which bear the same names as the forwarders below,
    // from libraries loaded afterwards.
    static void* const handle = dlopen(LUMIQO_IMGCODECS_SONAME, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Function must match the symbol's real signature, since the cast checks nothing. A throw from
// here leaves the caller's static `real` uninitialised, so the next call resolves again.
template <typename Function>
Function Resolve(const char* name)
{
    void* const module = Module();
    // The null test matters: glibc takes a null handle as RTLD_DEFAULT and would search the whole
    // program, where it could find the forwarder of the same name, which would then call itself.
    void* const function = module ? dlsym(module, name) : nullptr;
    if (!function) {
        // dlerror clears its text once read, and a failed open is not repeated, so a later call
        // may get null here; the message then ends with the symbol name.
        const char* why = dlerror();
        CV_Error(cv::Error::StsNotImplemented, std::string("OpenCV's picture codecs (" LUMIQO_IMGCODECS_SONAME
                                                           ") cannot be used: ") +
                                                   (why ? why : name));
    }
    return reinterpret_cast<Function>(function);
}

} // namespace

// The names are the module's exported symbols of the declarations in imgcodecs.hpp.
#define LUMIQO_FORWARD(result, symbol, params, args)                                  \
    {                                                                                 \
        static const auto real = Resolve<result(*) params>(symbol);                   \
        return real args;                                                             \
    }

namespace cv {

// The macro supplies the whole function body. Symbol, parameter list and arguments must change
// together: the trailing "i" stands for `int flags`, while the return type is not part of the
// name, so a wrong one would still resolve.
Mat imread(const String& filename, int flags)
    LUMIQO_FORWARD(Mat, "_ZN2cv6imreadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi",
                   (const String&, int), (filename, flags))

bool imreadmulti(const String& filename, std::vector<Mat>& mats, int flags)
    LUMIQO_FORWARD(bool,
                   "_ZN2cv11imreadmultiERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERSt6vectorINS_3MatESaIS9_EEi",
                   (const String&, std::vector<Mat>&, int), (filename, mats, flags))

bool imreadmulti(const String& filename, std::vector<Mat>& mats, int start, int count, int flags)
    LUMIQO_FORWARD(bool,
                   "_ZN2cv11imreadmultiERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERSt6vectorINS_3MatESaIS9_"
                   "EEiii",
                   (const String&, std::vector<Mat>&, int, int, int), (filename, mats, start, count, flags))

size_t imcount(const String& filename, int flags)
    LUMIQO_FORWARD(size_t, "_ZN2cv7imcountERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi",
                   (const String&, int), (filename, flags))

bool imwrite(const String& filename, InputArray img, const std::vector<int>& params)
    LUMIQO_FORWARD(bool,
                   "_ZN2cv7imwriteERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_InputArrayERKSt6vectorIiSa"
                   "IiEE",
                   (const String&, InputArray, const std::vector<int>&), (filename, img, params))

Mat imdecode(InputArray buf, int flags)
    LUMIQO_FORWARD(Mat, "_ZN2cv8imdecodeERKNS_11_InputArrayEi", (InputArray, int), (buf, flags))

Mat imdecode(InputArray buf, int flags, Mat* dst)
    LUMIQO_FORWARD(Mat, "_ZN2cv8imdecodeERKNS_11_InputArrayEiPNS_3MatE", (InputArray, int, Mat*), (buf, flags, dst))

bool imencode(const String& ext, InputArray img, std::vector<uchar>& buf, const std::vector<int>& params)
    LUMIQO_FORWARD(bool,
                   "_ZN2cv8imencodeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_InputArrayERSt6vectorIh"
                   "SaIhEERKSB_IiSaIiEE",
                   (const String&, InputArray, std::vector<uchar>&, const std::vector<int>&), (ext, img, buf, params))

bool haveImageReader(const String& filename)
    LUMIQO_FORWARD(bool, "_ZN2cv15haveImageReaderERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
                   (const String&), (filename))

bool haveImageWriter(const String& filename)
    LUMIQO_FORWARD(bool, "_ZN2cv15haveImageWriterERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
                   (const String&), (filename))

} // namespace cv
