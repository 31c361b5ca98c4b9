#pragma once

// Copies of what a test saw, for people to look at: in the build folder's test-output/, named
// after the test ("EditorSmoke.RealWindowUnderXvfb.png"). Each is written whole under a name of
// its own and then renamed into place, so that a run of the same test beside this one leaves
// the one copy or the other, never a mix or half of one.
#include "scratch.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <string>

// A test program built more than once (against another build of the editor, say) names its
// copies apart by this.
#ifndef TOVRIK_KEPT_PREFIX
#define TOVRIK_KEPT_PREFIX ""
#endif

namespace testsupport {

// Keeps `bytes` as "<test name><suffix>"; false when they could not be written.
inline bool keep(const std::string &suffix, const QByteArray &bytes)
{
    const QString folder = QStringLiteral(TOVRIK_BINARY_DIR "/test-output");
    QDir().mkpath(folder);
    QSaveFile file(folder + QLatin1Char('/')
                   + QString::fromStdString(TOVRIK_KEPT_PREFIX + currentTestName() + suffix));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Keeps `image` as a PNG file "<test name><suffix>".
inline bool keep(const std::string &suffix, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && keep(suffix, png);
}

} // namespace testsupport
