// SPDX-License-Identifier: MIT
// kit_text.cpp: zora_text, the text of a document through the text core
// (text/), numbered by the records that drew it.
//
// The module does not say which record it is handling, but it hands control
// back after any record that offers a break (text records do) when the host
// asks: reading with a budget of one break, each step ends just after the
// record that drew the runs collected during it, and a walk of the record
// headers up to the resume offset numbers that record.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kit_doc.h"
#include "kit_result.h"
#include "lines.h"
#include "runs.h"

namespace {

// Numbers the records up to a resume offset by their headers, and follows
// the font objects on the way: the module announces the single-byte sets
// other than the double-byte ones, symbol and OEM as the default code page,
// and a host that knows the metafile's bytes reads the font's own lfCharSet
// to decode the single-byte records by it.
struct RecordWalk {
    enum : uint32_t { kSaveDc = 33, kRestoreDc = 34, kSelect = 37, kDelete = 40, kFont = 82, kTextA = 83, kPolyTextA = 96 };
    const host::IoObject* io = nullptr;
    uint64_t offset = 0;  // of the next record to count
    uint32_t number = 0;  // of the last record counted
    uint32_t lastType = 0;
    bool known = true;
    std::map<uint32_t, uint8_t> fonts;  // lfCharSet by object handle
    uint8_t charSet = 0;                // of the font selected
    std::vector<uint8_t> saved;         // by EMR_SAVEDC

    uint32_t At(uint64_t at) const {
        uint32_t v = 0;
        return host::IoReadAt(io, at, &v, 4) ? v : 0;
    }

    void Follow(uint32_t type, uint32_t size) {
        if (type == kFont && size >= 36) {
            uint8_t cs = 0;
            if (host::IoReadAt(io, offset + 35, &cs, 1)) fonts[At(offset + 8)] = cs;
        } else if (type == kSelect && size >= 12) {
            const uint32_t h = At(offset + 8);
            if (auto it = fonts.find(h); it != fonts.end()) charSet = it->second;
            else if (h >= 0x80000000u && h <= 0x80000011u && h != 0x8000000Au) charSet = 0;  // stock fonts
        } else if (type == kDelete && size >= 12) {
            fonts.erase(At(offset + 8));
        } else if (type == kSaveDc) {
            saved.push_back(charSet);
        } else if (type == kRestoreDc && size >= 12) {
            const auto rel = static_cast<int32_t>(At(offset + 8));
            for (int32_t i = rel; i < 0 && !saved.empty(); ++i) charSet = saved.back(), saved.pop_back();
        }
    }

    uint32_t UpTo(uint64_t resume) {
        while (known && offset < resume) {
            uint8_t h[8];
            uint32_t type = 0, size = 0;
            if (!host::IoReadAt(io, offset, h, 8)) {
                known = false;
                break;
            }
            std::memcpy(&type, h, 4);
            std::memcpy(&size, h + 4, 4);
            if (size < 8 || offset + size > resume) {
                known = false;
                break;
            }
            Follow(type, size);
            lastType = type;
            offset += size;
            ++number;
        }
        return known ? number : 0;
    }

    // The code page to read the last record's single-byte text by, or 0.
    uint32_t CodePage() const {
        return known && (lastType == kTextA || lastType == kPolyTextA) ? ztext::CodePageOfCharSet(charSet) : 0;
    }
};

// The collector behind the document's callbacks while the text is read. It
// is called from inside the module, which no exception may cross: the first
// one ends the collecting, and zora_text reports it when the read is over.
struct TextSink {
    ztext::Collector* collector = nullptr;
    int result = ZORA_KIT_OK;
};

int32_t Collect(void* user, uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes,
                uint32_t nbytes) {
    auto* sink = static_cast<TextSink*>(user);
    if (sink->result != ZORA_KIT_OK) return 0;
    sink->result = Guarded([&]() -> int {
        sink->collector->Call(routine, ints, nints, bytes, nbytes);
        return ZORA_KIT_OK;
    });
    return 0;
}

// The document's own callbacks step aside while the text is read, and come
// back however the reading ends.
class CallbacksAside {
public:
    CallbacksAside(Doc* doc, TextSink* sink) : doc_(doc) {
        std::memcpy(on_, doc->on, sizeof on_);
        all_ = doc->all;
        allUser_ = doc->allUser;
        step_ = doc->step;
        std::memset(doc->on, 0, sizeof doc->on);
        doc->all = &Collect;
        doc->allUser = sink;
        doc->step = nullptr;
    }
    ~CallbacksAside() {
        std::memcpy(doc_->on, on_, sizeof on_);
        doc_->all = all_;
        doc_->allUser = allUser_;
        doc_->step = step_;
    }
    CallbacksAside(const CallbacksAside&) = delete;
    CallbacksAside& operator=(const CallbacksAside&) = delete;

private:
    Doc* doc_;
    zora_call_fn on_[ZORA_ROUTINE_ID_MAX + 1];
    zora_call_fn all_;
    void* allUser_;
    zora_step_fn step_;
};

zora_text_item ItemOf(const ztext::Run& r) {
    zora_text_item it{};
    it.kind = ZORA_TEXT_RUN;
    it.text = r.text.c_str();
    it.x = r.origin.x;
    it.y = r.origin.y;
    it.angle = r.angle;
    it.width = r.width;
    it.measured = r.measured ? 1 : 0;
    it.height = r.height;
    it.face = r.face.c_str();
    it.weight = r.bold ? 700 : 400;
    it.italic = r.italic ? 1 : 0;
    it.color = r.color;
    it.record = r.record;
    return it;
}

// Reads the document with a budget of one break per step, numbering the
// records the runs came from; the runs stay in the collector.
int ReadRuns(Doc* doc, ztext::Collector& collector) {
    TextSink sink{&collector};
    CallbacksAside aside(doc, &sink);
    RecordWalk walk;
    walk.io = doc->io;
    int r = ZORA_KIT_OK;
    // The header record, read while opening, is record 1.
    uint8_t h[8];
    if (host::IoReadAt(doc->io, 0, h, 8)) {
        uint32_t size = 0;
        std::memcpy(&size, h + 4, 4);
        walk.UpTo(size);
    } else {
        walk.known = false;
    }
    // A file with EMF+: its strings are read where they lie among the GDI
    // records, found by the resume offset of each step.
    const zemfplus::ReadAt readAt = [doc](uint64_t at, void* buf, size_t n) -> size_t {
        // Whole, or in halving pieces up to the end of the input.
        size_t got = 0;
        while (got < n) {
            size_t k = n - got;
            while (k > 0 && !host::IoReadAt(doc->io, at + got, static_cast<uint8_t*>(buf) + got, k)) k /= 2;
            if (k == 0) break;
            got += k;
        }
        return got;
    };
    const bool plus = doc->emfPlus && zemfplus::HasEmfPlus(readAt);
    if (plus) {
        collector.ReadEmfPlus(readAt, [doc] { return doc->engine->ResumeOffset(); });
        // The header, sent while opening, again for the interpreter under EMF+.
        if (doc->hasHeader) collector.Call(ZORA_ID_SoGraphicsHeader, nullptr, 0, doc->header, sizeof doc->header);
    }
    // A read ends at every break: a file with EMF+ may take one a record.
    uint32_t reads = doc->maxReads;
    if (plus) {
        uint64_t size = 0;
        uint8_t probe = 0;
        for (uint64_t step = uint64_t{1} << 40; step > 0; step >>= 1)
            if (host::IoReadAt(doc->io, size + step - 1, &probe, 1)) size += step;
        reads = static_cast<uint32_t>(std::max<uint64_t>(reads, std::min<uint64_t>(size / 8 + 1024, UINT32_MAX)));
    }
    for (uint32_t i = 0; i < reads; ++i) {
        const size_t before = collector.Runs().size();
        int finished = 0;
        r = zora_doc_step(doc->handle, 1, &finished);
        if (sink.result != ZORA_KIT_OK) return sink.result;
        const uint32_t record = walk.UpTo(doc->engine->ResumeOffset());
        const uint32_t page = walk.CodePage();
        for (size_t k = before; k < collector.Runs().size(); ++k) {
            ztext::Run& run = collector.Runs()[k];
            run.record = record;
            if (page != 0 && run.charSet == 0x14E40100) collector.Recode(&run, page);
            // The codes as sent serve this recoding only. The runs of the
            // whole document stay until its lines are arranged: each should
            // cost its text, not four bytes more a character.
            std::vector<uint32_t>().swap(run.codes);
        }
        if (r != ZORA_KIT_OK || finished) break;
    }
    if (plus) {
        const size_t before = collector.Runs().size();
        sink.result = Guarded([&]() -> int {
            collector.FinishEmfPlus();
            return ZORA_KIT_OK;
        });
        for (size_t k = before; k < collector.Runs().size(); ++k) collector.Runs()[k].record = walk.UpTo(UINT32_MAX);
        if (sink.result != ZORA_KIT_OK) return sink.result;
    }
    return r;
}

// The items go to fn after the reading, as the caller's code: a call in fn
// that would free the document or read it again is refused as in any
// callback.
int Text(zora_doc* handle, double dpi, zora_text_fn fn, void* user) {
    Doc* doc = nullptr;
    if (int r = DocOf(handle, &doc)) return r;
    if (fn == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no callback");
    if (int r = RefuseInCallback("zora_text")) return r;
    if (doc->engine == nullptr || !doc->engine->opened() || doc->engine->closed())
        return KitFail(ZORA_KIT_E_ORDER, "the document is not open");
    ztext::Collector collector(dpi);
    if (doc->hasHeader) collector.Call(ZORA_ID_SoGraphicsHeader, nullptr, 0, doc->header, sizeof doc->header);
    if (int r = ReadRuns(doc, collector)) return r;

    const std::vector<ztext::Run>& runs = collector.Runs();
    const std::vector<ztext::Line> lines = ztext::ArrangeLines(runs);
    std::vector<uint32_t> lineOf(runs.size(), UINT32_MAX);
    for (size_t l = 0; l < lines.size(); ++l)
        for (size_t k : lines[l].runs) lineOf[k] = static_cast<uint32_t>(l);
    auto stopped = [] { return KitFail(ZORA_KIT_E_ARGUMENT, "stopped by the callback"); };
    CallerCode running;
    for (size_t k = 0; k < runs.size(); ++k) {
        zora_text_item it = ItemOf(runs[k]);
        it.index = static_cast<uint32_t>(k);
        it.line = lineOf[k];
        if (fn(user, &it) != 0) return stopped();
    }
    for (size_t l = 0; l < lines.size(); ++l) {
        const ztext::Line& line = lines[l];
        zora_text_item it = ItemOf(runs[line.runs.front()]);
        it.kind = ZORA_TEXT_LINE;
        it.index = it.line = static_cast<uint32_t>(l);
        it.text = line.text.c_str();
        it.x = line.origin.x;
        it.y = line.origin.y;
        it.angle = line.angle;
        it.width = line.width;
        it.height = line.height;
        it.measured = 1;
        for (size_t k : line.runs) it.measured = it.measured && runs[k].measured;
        if (fn(user, &it) != 0) return stopped();
    }
    return ZORA_KIT_OK;
}

}  // namespace

extern "C" int zora_text(zora_doc* doc, double dpi, zora_text_fn fn, void* user) {
    return Guarded([&]() -> int { return Text(doc, dpi, fn, user); });
}
