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
};
