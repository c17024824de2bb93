/* SPDX-License-Identifier: MIT */
// kit_doc.h: the objects behind the kit's handles, shared by the files of
// the C API (kit.cpp, kit_doc.cpp, kit_image.cpp, kit_text.cpp,
// kit_access.cpp). Not installed: callers see only the opaque handles,
// which kit_registry.cpp turns into these objects (kit_handles.h).
#ifndef ZORA_HOST_KIT_DOC_H
#define ZORA_HOST_KIT_DOC_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine.h"
#include "host.h"
#include "zorez_ora/host_kit.h"

struct Kit {
    host::Module module;
    std::string path;
    zora_kit* handle = nullptr;
    // Alive, freed with the kit. Documents of one kit are made and freed on
    // any thread: the list has a lock of its own.
    std::mutex docsLock;
    std::vector<zora_doc*> docs;
};

// The caller's IO functions of zora_doc_open_io, called through the kit
// (kit_io.cpp), which notes when one fails: the module answers a failed
// read as the end of its data, and only the kit can tell the caller so.
struct CallerIo {
    zora_read_fn read = nullptr;
    zora_seek_fn seek = nullptr;
    zora_tell_fn tell = nullptr;
    void* user = nullptr;
    bool failed = false;
    const char* what = "";  // the function that failed
    uint64_t at = 0;        // the bytes read before it failed
};

struct Doc {
    Kit* kit = nullptr;
    zora_doc* handle = nullptr;
    host::IoObject* io = nullptr;
    host::Engine* engine = nullptr;
    // The host memory and option store of this document, made
    // current around every call into the module (host.h, "Host contexts").
    host::Context* ctx = nullptr;
    CallerIo caller;
    std::vector<zora_image*> images;  // open, closed with the document
    // settings
    int64_t bufferKb = ZORA_KIT_DEFAULT_BUFFER_KB;
    bool largeIo = true;
    int32_t breakAnswer = 0, eofAnswer = 1;
    uint32_t maxReads = 1000000;
    bool emfPlus = true;  // zora_text reads EMF+ strings
    // callbacks
    zora_call_fn on[ZORA_ROUTINE_ID_MAX + 1] = {};
    void* onUser[ZORA_ROUTINE_ID_MAX + 1] = {};
    zora_call_fn all = nullptr;
    void* allUser = nullptr;
    zora_step_fn step = nullptr;
    void* stepUser = nullptr;
    // answers
    uint32_t budget = 0, breaksSeen = 0;  // zora_doc_step's break budget
    int32_t nextPattern = 1, nextGradient = 1;
    int32_t moduleResult = 0;  // of the last entry call that answers
    // The graphics header the module sent while opening, for zora_text,
    // which is called on an opened document and places text by it.
    uint8_t header[48] = {};
    bool hasHeader = false;
};

struct Image {
    HostIo* io = nullptr;
    Doc* doc = nullptr;
    zora_image* handle = nullptr;
};

// ---- Handles (kit_registry.cpp) ----------------------------------------------
// The object a handle names: ZORA_KIT_OK, ZORA_KIT_E_ARGUMENT for NULL, or
// ZORA_KIT_E_ORDER ("the document was freed") for a handle of an object
// freed or closed away; the last message is set on failure.
int KitOf(const zora_kit* handle, Kit** out);
int DocOf(const zora_doc* handle, Doc** out);
int ImageOf(const zora_image* handle, Image** out);
// Give the object its handle (throws std::bad_alloc, then nothing changed),
// or take the handle away.
void RegisterKit(Kit* kit);
void RegisterDoc(Doc* doc);
void RegisterImage(Image* image);
void ForgetKit(Kit* kit);
void ForgetDoc(Doc* doc);
void ForgetImage(Image* image);

// ---- Callbacks ---------------------------------------------------------------
// Held while the kit runs a caller's function (an output routine callback, a
// step callback, a read, seek or tell of zora_doc_open_io, a text item
// callback): the calls that would enter the module again or free what is
// running are refused meanwhile.
class CallerCode {
public:
    CallerCode();
    ~CallerCode();
    CallerCode(const CallerCode&) = delete;
    CallerCode& operator=(const CallerCode&) = delete;
};
// ZORA_KIT_OK outside the caller's code; inside, ZORA_KIT_E_ORDER with a
// message naming the call.
int RefuseInCallback(const char* call);

// ---- Documents (kit_doc.cpp) ---------------------------------------------------
// Closes the document's images, then the document when it is open.
void CloseDoc(Doc* doc);
// Closes it and frees it; its handle names nothing after.
void DestroyDoc(Doc* doc);
// Closes an image and takes it from its document.
void DestroyImage(Image* image);

#endif  // ZORA_HOST_KIT_DOC_H
