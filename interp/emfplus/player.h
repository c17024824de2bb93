// SPDX-License-Identifier: MIT
// player.h: the EMF+ records of a metafile drawn on an interpreter's device.
//
// EMF+ records ride in EMR_GDICOMMENT records, which the module steps over;
// the host reads them from the file (mux.h finds them between the module's
// breaks) and hands each comment's records to a Player. The player keeps
// the EMF+ graphics state (the object table, world and page transforms,
// the clip, the saved states and containers) and draws what the records
// resolve to through the same Device events as the GDI records do:
// figures in picture pixels with a DrawState, clip changes, placed text
// runs and embedded images. Colours with alpha, exact pen widths, caps,
// joins and dashes travel in the DrawState's EMF+ fields.
//
// The records are read by family: objects.cpp (the object table), drawing.cpp
// (shapes, lines, paths, curves, regions), state.cpp (transforms, saved
// states, clipping), text.cpp (strings), images.cpp (images).
#ifndef ZORA_INTERP_EMFPLUS_PLAYER_H
#define ZORA_INTERP_EMFPLUS_PLAYER_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device.h"
#include "events.h"
#include "wire.h"

namespace zemfplus {

using zcommon::Affine;
using zcommon::Pt;

// Bounds on what one metafile may make the player hold or do.
constexpr size_t kMaxObjectBytes = size_t{64} << 20;  // one object, across its continuation records
constexpr size_t kMaxPathPoints = size_t{1} << 20;
constexpr size_t kMaxSavedStates = 4096;
constexpr size_t kMaxClipSteps = 256;
// Figure operations the clip and the saved states may hold in all: a clip
// past it keeps only its last step, and the oldest saved states go first.
constexpr size_t kMaxClipOps = size_t{1} << 20, kMaxSavedOps = size_t{1} << 22;
constexpr int kMaxRegionDepth = 64;
constexpr size_t kMaxRegionNodes = 4096;
constexpr int kMaxMetafileDepth = 4;  // metafiles embedded in metafiles drawn
// Bytes of embedded metafiles walked in all: a metafile drawn many times in
// one drawn many times would otherwise multiply without end.
constexpr uint64_t kMaxEmbeddedBytes = uint64_t{32} << 20;

// A figure in world units: the points of its operations before the
// transforms place them.
using zinterp::Path;
using zinterp::PathOp;

struct ImageObject;

struct BrushObject {
    enum Kind { Solid, Hatch, Texture, PathGradient, Linear } kind = Solid;
    uint32_t argb = 0xFF000000, back = 0xFFFFFFFF;
    uint32_t hatch = 0;
    zinterp::Gradient gradient;  // Linear and PathGradient: its stops
    Pt from, to;                 // Linear: the axis, world units
    uint32_t wrap = 0;           // Linear: 0 tile, 1 to 3 tile flipped, 4 clamp
    std::shared_ptr<const ImageObject> texture;  // Texture: its image, in world units by `placed`
    Affine placed;
};

struct PenObject {
    double width = 1;
    uint32_t unit = 0;
    Affine transform;
    int32_t startCap = 0, endCap = 0, join = 0, dashStyle = 0;
    std::vector<double> dashes;  // in pen widths
    BrushObject brush;
};

struct FontObject {
    double emSize = 12;
    uint32_t unit = 3;
    uint32_t style = 0;  // bold 1, italic 2, underline 4, strikeout 8
    std::string family;  // UTF-8
};

struct FormatObject {
    uint32_t flags = 0, align = 0, lineAlign = 0;
};

struct ImageObject {
    enum Kind { None, Pixels, Png, Jpeg, Other, Metafile } kind = None;
    int32_t width = 0, height = 0, stride = 0;
    uint32_t format = 0;
    std::vector<uint8_t> bytes;
    uint32_t serial = 0;  // one per image read
};

struct Object {
    uint32_t type = 0;  // 0: none; EmfPlusObject types 1 brush ... 9 custom line cap
    BrushObject brush;
    PenObject pen;
    Path path;          // paths, and regions flattened to the path they bound
    bool evenOdd = true;
    bool infinite = false;  // a region of everything
    FontObject font;
    FormatObject format;
    ImageObject image;
};

// What the player's records told about the file, for info and --verbose.
struct PlayStats {
    bool header = false, dual = false, damaged = false;
    uint64_t records = 0, drawn = 0;
    std::set<uint16_t> unread;  // types read but not drawn, each said once
};

class Player {
public:
    // Draws on `device` through the page of the GDI interpreter (the frame
    // units of the graphics header are the EMF+ device's pixels).
    Player(zinterp::Device& device, const zinterp::Page& page);

    // The EMF+ records of one comment (after the signature); false when the
    // stream is damaged (the player then draws nothing more).
    bool Play(const uint8_t* records, size_t size);
    // Whether the last record read was EmfPlusGetDC: the GDI records that
    // follow draw until the next EMF+ record.
    bool InGetDC() const { return getDC_; }
    // The EMF+ clip has been replaced by GDI's: it is set again before the
    // next EMF+ drawing.
    void ClipTaken() { clipOwned_ = false; }
    const PlayStats& Stats() const { return stats_; }

private:
    struct Record {
        uint16_t type, flags;
        Cursor data;
    };
    struct Saved {
        Affine world;
        uint32_t pageUnit;
        double pageScale;
        Affine container;
        std::vector<std::pair<uint32_t, zinterp::ClipPath>> clip;
    };

    bool Dispatch(Record& r);
    void Unread(uint16_t type);
    void Note(const std::string& what) { device_.Note("EMF+: " + what); }

    // Families.
    bool Control(Record& r);
    bool Objects(Record& r);
    bool Drawing(Record& r);
    bool State(Record& r);
    bool Text(Record& r);
    bool Images(Record& r);

    // Objects (objects.cpp).
    bool ReadObject(uint32_t id, uint32_t type, Cursor c);
    bool ReadBrush(Cursor& c, BrushObject* out);
    bool ReadPen(Cursor& c, PenObject* out);
    bool ReadRegion(Cursor& c, Object* out);
    bool ReadRegionNode(Cursor& c, int depth, size_t* nodes, Path* out, bool* infinite);
    bool ReadImage(Cursor& c, ImageObject* out);
    zinterp::EmbeddedPicture PictureOf(const ImageObject& img) const;
    // An embedded metafile's EMF+ records (metafile.cpp), its source
    // rectangle onto the corners in picture pixels.
    struct SourceRect {
        double x, y, w, h;
    };
    void DrawMetafile(const ImageObject& img, const SourceRect& from, const Pt to[3]);
    const Object* Get(uint32_t id, uint32_t type);

    // Geometry (state.cpp).
    Affine ToPicture() const;         // world units to picture pixels
    double UnitPixels(uint32_t unit) const;  // device pixels per unit
    Pt Map(Pt world) const { return ToPicture().Apply(world); }
    Path MapPath(const Path& world) const;
    void SetClip(uint32_t combine, const zinterp::ClipPath& path);
    void OwnClip();

    // Drawing (drawing.cpp).
    zinterp::DrawState FillState(const BrushObject& b, const Path& picture);
    zinterp::DrawState StrokeState(const PenObject& pen);
    void Tile(const BrushObject& b, const Path& picture, zinterp::DrawState* d);
    bool BrushOf(uint16_t flags, uint32_t value, BrushObject* out);
    void Fill(const Path& world, const BrushObject& b, bool evenOdd);
    void Stroke(const Path& world, const PenObject& pen);

    zinterp::Device& device_;
    zinterp::Page page_;
    PlayStats stats_;
    // How deep this player's metafile is embedded, and the embedded bytes
    // walked by it and the players of the metafiles it holds.
    int depth_ = 0;
    std::shared_ptr<uint64_t> embedded_ = std::make_shared<uint64_t>(0);
    bool getDC_ = false, dead_ = false, video_ = true, antialias_ = false;
    double dpiX_ = 96, dpiY_ = 96;

    std::array<Object, kObjects> objects_{};
    // An object arriving in several records: its bytes so far.
    struct Pending {
        uint32_t id = 0, type = 0, total = 0;
        std::vector<uint8_t> bytes;
    };
    std::unique_ptr<Pending> pending_;

    Affine world_, container_;
    uint32_t pageUnit_ = 2;
    double pageScale_ = 1;
    std::vector<std::pair<uint32_t, zinterp::ClipPath>> clip_;  // since the last reset
    bool clipOwned_ = true;
    std::map<uint32_t, Saved> saved_;
    size_t savedOps_ = 0;  // the figure operations of the saved states' clips
    zinterp::Gradient tiled_;  // a linear gradient's stops repeated over the figure it fills
    zinterp::EmbeddedPicture texture_;  // the texture of the brush being drawn
    uint32_t nextSerial_ = 1;
};

}  // namespace zemfplus

#endif  // ZORA_INTERP_EMFPLUS_PLAYER_H
