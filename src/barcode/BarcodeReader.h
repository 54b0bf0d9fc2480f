#pragma once

#include <QStringList>

class QImage;

// Finds the codes a label carries in a photo of it: QR codes, Code 128, Code 39, EAN-13/EAN-8
// and Data Matrix. Works on any QImage (a decoded JPEG or PNG from a phone); an empty, tiny,
// huge or meaningless image gives an empty list, never a crash.
class BarcodeReader
{
public:
    // The texts of every code found, each once: the QR and Data Matrix codes, or when there is
    // none, the bar codes.
    static QStringList decode(const QImage& image);

    // Images wider or taller than this are scaled down first: a phone frame needs no more to
    // read a label, and the decoder's time grows with the pixels.
    static constexpr int MaxSide = 2000;
    // The same for the bar codes (Code 128, Code 39, EAN), looked for when there is no QR code.
    static constexpr int MaxLinearSide = 1280;

    // The decoding of a phone's frame runs in quorvex-framedecode, beside the program: the
    // decoder library aborts the process on some pictures. The largest frame it takes, the most
    // pixels it decodes, and the environment variable that makes it abort ("abort") or hang
    // ("hang") on every frame, for the tests of what the server does then.
    static constexpr const char* ProgramName = "quorvex-framedecode";
    static constexpr int MaxFrameBytes = 2 * 1024 * 1024;
    static constexpr qint64 MaxFramePixels = 40LL * 1000 * 1000;
    static constexpr const char* FaultVariable = "QX_FRAMEDECODE_FAULT";
};
