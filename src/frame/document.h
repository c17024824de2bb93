// document.h: operations on the document as a whole.
#ifndef ZORA_FRAME_DOCUMENT_H
#define ZORA_FRAME_DOCUMENT_H

#include "frame/state.h"

namespace zora {

// Gives back every piece of host memory the document holds (object table,
// palette list with its offset arrays, EMR_POLYDRAW working handles, saved
// state list) and clears each handle, so releasing twice frees nothing twice.
// Record handlers call it when host memory runs out; afterwards the tables
// count no entries and later records run as if they were empty.
void EmfReleaseDocument(ProcBlock& pb);

// The frame's width and height in device pixels: the initial window and
// viewport extents.
inline ZoraPoint EmfFrameSize(const EmfState& st) {
    return {static_cast<int32_t>(static_cast<uint32_t>(st.header.frameRight) -
                                 static_cast<uint32_t>(st.header.frameLeft)),
            static_cast<int32_t>(static_cast<uint32_t>(st.header.frameBottom) -
                                 static_cast<uint32_t>(st.header.frameTop))};
}

}  // namespace zora

#endif  // ZORA_FRAME_DOCUMENT_H
