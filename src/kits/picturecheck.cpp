/*
 * Checks that picture bytes decode fully: JPEG data goes to libjpeg with every warning made fatal,
 * other formats to QImageReader, which reads each frame. An empty result means no problem;
 * otherwise it is the decoder's message.
 */
#include "kits/picturecheck.h"

#include <QBuffer>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE

#include <jpeglib.h>

namespace picturecheck {

namespace {

// libjpeg's errors, and its warnings too.
struct StrictJpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// The struct embeds mgr first, which makes the cast from info->err valid; the message is formatted
// there, then control jumps back to the setjmp in jpegProblem.
[[noreturn]] void strictJpegExit(j_common_ptr info)
{
    auto *errors = reinterpret_cast<StrictJpegErrors *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void strictJpegMessage(j_common_ptr info, int level)
{
    // Negative levels are corrupt-data warnings, which libjpeg would otherwise let pass; trace
    // messages are ignored.
    if (level < 0)
        strictJpegExit(info);
}

}  // namespace

QString jpegProblem(const QByteArray &data)
{
    // Every byte of the picture is decoded (at an eighth of its size: the
    // data is read all the same).
    jpeg_decompress_struct info {};
    StrictJpegErrors errors;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = strictJpegExit;
    errors.mgr.emit_message = strictJpegMessage;
    // A longjmp from any libjpeg call lands here; the decompressor is destroyed before its message
    // is returned.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return QString::fromLatin1(errors.message);
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return {};
}

QString decodeProblem(const QByteArray &bytes)
{
    // The JPEG start-of-image marker picks the strict path.
    if (bytes.startsWith("\xFF\xD8"))
        return jpegProblem(bytes);
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Every frame of an animation.
    if (reader.read().isNull())
        return reader.errorString();
    // Frames after the first; a still image counts 1, so the loop does not run.
    for (int frame = 1; frame < reader.imageCount(); ++frame)
        if (reader.read().isNull())
            return reader.errorString();
    return {};
}

}  // namespace picturecheck
