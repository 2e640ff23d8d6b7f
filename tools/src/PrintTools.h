// The print layout dialog and the image view's print commands, linked into a frame.
#pragma once

class IShellFrame;

// Sets the frame's print dialog factory and print command.
void LinkPrintTools(IShellFrame& frame);
