#pragma once

#include <string>

#include "core/image/ImageWriter.h"

namespace corva::cli {

// The image of `build -o -` on standard output: the bytes as the render hands them on, the first
// failure kept for its reason. Nothing else may go to standard output meanwhile.
class CStdoutImage {
public:
    // Before anything else is written to standard output, and before any file is opened: a closed
    // standard output is refused.
    CStdoutImage();
    CStdoutImage(const CStdoutImage&) = delete;
    CStdoutImage& operator=(const CStdoutImage&) = delete;
    const CImageWriter::Sink& Sink() const { return m_sink; }
    // Hands on what the stream still buffers; false when any of the image could not be written.
    bool Flush();
    // The system's reason for the failure.
    std::string FailureReason() const;

private:
    bool Fail();

    CImageWriter::Sink m_sink;
    bool m_bFailed = false;
    int m_nError = 0;
};

}  // namespace corva::cli
