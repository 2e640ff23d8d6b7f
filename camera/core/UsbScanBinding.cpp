#include "UsbScan.h"

#include "Oscura.h"

#ifdef OSCURA_HAVE_USB_SCAN
#include "UsbCameraScanner.h"
#endif

int ScanUsbForCameraType()
{
#ifdef OSCURA_HAVE_USB_SCAN
    CUsbCameraScanner scanner;
    return scanner.FindCameraType();
#else
    return CAMERA_TYPE_NONE;
#endif
}
