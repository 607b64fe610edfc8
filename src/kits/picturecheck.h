#pragma once
// Whether a picture's bytes decode whole, by one rule for every product
// that carries pictures (the PDF, the e-book folders): a JPEG is decoded
// to its last byte by libjpeg, which takes its warnings (a cut-off file,
// corrupt data) as errors too, since readers show such a picture half grey
// or not at all; a PNG or GIF is read whole by Qt's readers.
//
//     const QString why = picturecheck::decodeProblem(bytes);
//     if (!why.isEmpty()) ... the picture is damaged: why says how ...

#include <QByteArray>
#include <QString>

namespace picturecheck {

// Why the picture does not decode whole, or empty when it does.
QString decodeProblem(const QByteArray &bytes);

// The same for data known to be a JPEG.
QString jpegProblem(const QByteArray &data);

}  // namespace picturecheck
