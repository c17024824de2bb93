// SPDX-License-Identifier: MIT
// player.cpp: the records of one comment framed and dispatched by family;
// the control records (header, end of file, GetDC).
#include "player.h"

namespace zemfplus {

const char* TypeName(uint16_t type) {
    switch (type) {
#define EMFPLUS_RECORD(number, name, family) \
    case number: return "EmfPlus" #name;
#include "records.def"
#undef EMFPLUS_RECORD
        default: return nullptr;
    }
}

Player::Player(zinterp::Device& device, const zinterp::Page& page) : device_(device), page_(page) {}

bool Player::Play(const uint8_t* p, size_t n) {
    if (dead_) return false;
    size_t at = 0;
    // A comment holds whole records; what cannot be a record (a size below
    // the header, past the comment, or data larger than the record) ends
    // the stream: the player trusts nothing after it.
    while (at + kRecordHeader <= n) {
        Cursor h(p + at, n - at);
        const uint16_t type = h.U16(), flags = h.U16();
        const uint32_t size = h.U32(), dataSize = h.U32();
        if (size < kRecordHeader || size > n - at || dataSize > size - kRecordHeader) {
            stats_.damaged = true;
            dead_ = true;
            return false;
        }
        Record r{type, flags, Cursor(p + at + kRecordHeader, dataSize)};
        ++stats_.records;
        // Any EMF+ record ends what EmfPlusGetDC began.
        getDC_ = false;
        if (!Dispatch(r)) {
            stats_.damaged = true;
            dead_ = true;
            return false;
        }
        at += size;
    }
    return true;
}

void Player::Unread(uint16_t type) {
    if (stats_.unread.insert(type).second) {
        const char* name = TypeName(type);
        Note(std::string(name != nullptr ? name : "record " + std::to_string(type)) + " not drawn");
    }
}

bool Player::Dispatch(Record& r) {
    switch (r.type) {
#define EMFPLUS_RECORD(number, name, family) \
    case number: return family(r);
#define Ignored(r) true
#define Unread(r) (Unread(r.type), true)
#include "records.def"
#undef Unread
#undef Ignored
#undef EMFPLUS_RECORD
        default: Unread(r.type); return true;
    }
}

bool Player::Control(Record& r) {
    switch (static_cast<Type>(r.type)) {
        case Type::Header: {
            stats_.header = true;
            stats_.dual = (r.flags & 1) != 0;
            r.data.U32();  // version
            const uint32_t plusFlags = r.data.U32();
            const uint32_t dx = r.data.U32(), dy = r.data.U32();
            if (r.data.Short()) return false;
            video_ = (plusFlags & 1) != 0;
            if (dx >= 1 && dx <= 100000) dpiX_ = dx;
            if (dy >= 1 && dy <= 100000) dpiY_ = dy;
            return true;
        }
        case Type::GetDC: getDC_ = true; return true;
        default: return true;  // EndOfFile: the GDI records after it are the file's end
    }
}

}  // namespace zemfplus
