#pragma once

#include <QImage>
#include <QString>

// A video file for Chromium's fake camera (--use-file-for-fake-video-capture): the picture held
// still in front of the lens, on a grey desk, as uncompressed YUV4MPEG2 frames (which Chromium
// plays in a loop). A null picture films the empty desk.
namespace FakeCamera {

bool WriteY4m(const QString& path, const QImage& picture, QString* why, int width = 640, int height = 480,
    int frames = 10);

} // namespace FakeCamera
