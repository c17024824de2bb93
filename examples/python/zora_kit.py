# SPDX-License-Identifier: MIT
"""zora_kit: the zorez_ora host kit (libzora_host.so) from Python, with ctypes
alone.

    import zora_kit
    kit = zora_kit.Kit()                        # or Kit(library=..., module=...)
    for call in kit.walk("picture.emf"):        # every output routine call
        print(call.name, call.ints, call.bytes.hex())

The kit supplies the host functions the module imports and drives the
document; this file only declares the C API (include/zorez_ora/host_kit.h) and
turns callbacks into Python objects.
"""
import ctypes
import ctypes.util
import os
from collections import Counter, namedtuple

Call = namedtuple("Call", "routine name ints bytes")
# A run (kind "run") or a line (kind "line") of zora_text; positions in
# pixels of the rendered picture, y down; angle in degrees counterclockwise.
TextItem = namedtuple("TextItem", "kind index line record text x y angle width measured height "
                                  "face weight italic color")


class _TextItem(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_uint32), ("index", ctypes.c_uint32), ("line", ctypes.c_uint32),
                ("record", ctypes.c_uint32), ("text", ctypes.c_char_p), ("x", ctypes.c_double),
                ("y", ctypes.c_double), ("angle", ctypes.c_double), ("width", ctypes.c_double),
                ("measured", ctypes.c_int32), ("height", ctypes.c_double), ("face", ctypes.c_char_p),
                ("weight", ctypes.c_int32), ("italic", ctypes.c_int32), ("color", ctypes.c_uint32)]


TEXT_FN = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.POINTER(_TextItem))

CALL_FN = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_uint32,
                           ctypes.POINTER(ctypes.c_int32), ctypes.c_uint32,
                           ctypes.POINTER(ctypes.c_uint8), ctypes.c_uint32)

SO_OBJECT_BEGIN, SO_PLACE_OBJECT, SO_SPECIAL_REF = 49, 75, 147
IMAGE_KIND = 0xA0090000


class KitError(Exception):
    pass


def _library(path):
    path = path or os.environ.get("ZORA_HOST_KIT") or ctypes.util.find_library("zora_host")
    if not path:
        raise KitError("libzora_host.so not found: set ZORA_HOST_KIT to its path")
    lib = ctypes.CDLL(path)  # RTLD_LOCAL is fine: the kit makes its host functions global
    p, c_int, u32 = ctypes.c_void_p, ctypes.c_int, ctypes.c_uint32
    for name, res, args in [
        ("zora_strerror", ctypes.c_char_p, [c_int]),
        ("zora_last_message", ctypes.c_char_p, []),
        ("zora_kit_load", c_int, [ctypes.c_char_p, ctypes.POINTER(p)]),
        ("zora_kit_free", None, [p]),
        ("zora_kit_module_version", ctypes.c_char_p, [p]),
        ("zora_doc_new", c_int, [p, ctypes.POINTER(p)]),
        ("zora_doc_free", None, [p]),
        ("zora_doc_on_all", c_int, [p, CALL_FN, p]),
        ("zora_doc_open_file", c_int, [p, ctypes.c_char_p]),
        ("zora_doc_open_memory", c_int, [p, ctypes.c_char_p, ctypes.c_size_t]),
        ("zora_doc_read_all", c_int, [p]),
        ("zora_image_open", c_int, [p, u32, u32, ctypes.POINTER(p)]),
        ("zora_image_read", c_int, [p, ctypes.c_char_p, u32, ctypes.POINTER(u32)]),
        ("zora_image_close", None, [p]),
        ("zora_routine_name", ctypes.c_char_p, [u32]),
        ("zora_text", c_int, [p, ctypes.c_double, TEXT_FN, p]),
    ]:
        f = getattr(lib, name)
        f.restype, f.argtypes = res, args
    return lib


class Kit:
    def __init__(self, library=None, module=None):
        self.lib = _library(library)
        self.kit = ctypes.c_void_p()
        self._check(self.lib.zora_kit_load(module.encode() if module else None, ctypes.byref(self.kit)))

    def _check(self, result):
        if result != 0:
            raise KitError("%s: %s" % (self.lib.zora_strerror(result).decode(),
                                       self.lib.zora_last_message().decode()))

    def module_version(self):
        return self.lib.zora_kit_module_version(self.kit).decode()

    def run(self, source, on_call):
        """Drives one document (a path, or bytes) and calls on_call(doc, Call)
        for every output routine call; doc is valid during the call only."""
        doc = ctypes.c_void_p()
        self._check(self.lib.zora_doc_new(self.kit, ctypes.byref(doc)))
        names = {}

        def trampoline(_user, routine, ints, nints, data, nbytes):
            if routine not in names:
                names[routine] = self.lib.zora_routine_name(routine).decode()
            raw = ctypes.string_at(data, nbytes) if nbytes else b""
            on_call(doc, Call(routine, names[routine], [ints[i] for i in range(nints)], raw))
            return 0

        callback = CALL_FN(trampoline)  # kept alive until the document is freed
        try:
            self.lib.zora_doc_on_all(doc, callback, None)
            if isinstance(source, (bytes, bytearray)):
                self._check(self.lib.zora_doc_open_memory(doc, bytes(source), len(source)))
            else:
                self._check(self.lib.zora_doc_open_file(doc, os.fsencode(source)))
            self._check(self.lib.zora_doc_read_all(doc))
        finally:
            self.lib.zora_doc_free(doc)

    def text_items(self, source, dpi=96):
        """The runs (drawing order) then the lines (reading order) of one
        document's text, as TextItem."""
        doc = ctypes.c_void_p()
        self._check(self.lib.zora_doc_new(self.kit, ctypes.byref(doc)))
        items = []

        def keep(_user, it):
            i = it.contents
            items.append(TextItem("run" if i.kind == 1 else "line", i.index,
                                  None if i.line == 0xFFFFFFFF else i.line, i.record,
                                  i.text.decode("utf-8"), i.x, i.y, i.angle, i.width, bool(i.measured),
                                  i.height, (i.face or b"").decode("utf-8", "replace"), i.weight,
                                  bool(i.italic), i.color))
            return 0

        callback = TEXT_FN(keep)
        try:
            self._open(doc, source)
            self._check(self.lib.zora_text(doc, float(dpi), callback, None))
        finally:
            self.lib.zora_doc_free(doc)
        return items

    def text(self, source):
        """One document's text: its lines in reading order, joined by newlines."""
        return "".join(i.text + "\n" for i in self.text_items(source) if i.kind == "line")

    def _open(self, doc, source):
        if isinstance(source, (bytes, bytearray)):
            self._check(self.lib.zora_doc_open_memory(doc, bytes(source), len(source)))
        else:
            self._check(self.lib.zora_doc_open_file(doc, os.fsencode(source)))

    def walk(self, source):
        """The output routine calls of one document, as a list of Call."""
        calls = []
        self.run(source, lambda _doc, call: calls.append(call))
        return calls

    def counts(self, source):
        """Calls per routine name, and per drawing command / attribute code."""
        n = Counter()
        for c in self.walk(source):
            n[c.name] += 1
            if c.name in ("SoDraw", "SoAttr"):
                n["%s:%d" % (c.name, c.ints[0])] += 1
        return n

    def image_bytes(self, doc, base, locator):
        img = ctypes.c_void_p()
        self._check(self.lib.zora_image_open(doc, base, locator, ctypes.byref(img)))
        out, buf, got = bytearray(), ctypes.create_string_buffer(65536), ctypes.c_uint32()
        try:
            while self.lib.zora_image_read(img, buf, len(buf), ctypes.byref(got)) == 0 and got.value:
                out += buf.raw[:got.value]
        finally:
            self.lib.zora_image_close(img)
        return bytes(out)

    def images(self, source):
        """The packed bitmaps (info block, then bits) the document places,
        by image id, read when each is placed."""
        found, refs, current = {}, {}, [0]

        def on_call(doc, call):
            if call.routine == SO_OBJECT_BEGIN and (call.ints[0] & 0xFFFFFFFF) == IMAGE_KIND:
                current[0] = call.ints[1]
            elif call.routine == SO_SPECIAL_REF:
                refs[current[0]] = (call.ints[1] & 0xFFFFFFFF, call.ints[2] & 0xFFFFFFFF)
            elif call.routine == SO_PLACE_OBJECT and call.ints[1] in refs:
                found[call.ints[1]] = self.image_bytes(doc, *refs[call.ints[1]])

        self.run(source, on_call)
        return found

    def close(self):
        if self.kit:
            self.lib.zora_kit_free(self.kit)
            self.kit = ctypes.c_void_p()
