/* SPDX-License-Identifier: MIT */
// kit_io.h: the caller's IO functions of zora_doc_open_io as the kit calls
// them (kit_io.cpp): each call is the caller's code running (CallerCode),
// and a failure is noted, so that the kit answers ZORA_KIT_E_IO where the
// module saw only data that ended or did not look like a metafile.
#ifndef ZORA_HOST_KIT_IO_H
#define ZORA_HOST_KIT_IO_H

#include "host.h"
#include "kit_doc.h"

// The callbacks the IO object is made over: the kit's own, which call the
// caller's through io.
host::IoCallbacks CallerIoCallbacks(CallerIo* io);

// Watches the caller's IO for the span of one kit call: failures noted
// before it are set aside and come back after, so that a read aside inside
// a callback (zora_doc_read_at) does not answer for the read around it.
class IoWatch {
public:
    explicit IoWatch(CallerIo* io);
    ~IoWatch();
    IoWatch(const IoWatch&) = delete;
    IoWatch& operator=(const IoWatch&) = delete;

    bool failed() const;
    // ZORA_KIT_E_IO with a message naming the function that failed.
    int Fail(const char* during) const;

private:
    CallerIo* io_;
    bool before_;
};

#endif  // ZORA_HOST_KIT_IO_H
