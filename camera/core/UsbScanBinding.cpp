// The camera discovery's USB scan: the bus scanner over the default device tree.
#include "UsbScan.h"

#include "UsbCameraScanner.h"

int ScanUsbForCameraType()
{
    CUsbCameraScanner scanner;
    return scanner.FindCameraType();
}
