# SPDX-License-Identifier: MIT
"""The C APIs of libzora_host (include/zorez_ora/host_kit.h) and libzora_render
(include/zorez_ora/render.h) as ctypes declarations: the structures, the
callback types, and one table of prototypes that maps every function used
here once.

Finding the libraries, in this order:

1. ``$ZOREZ_ORA_LIBDIR``, a folder holding them (the build tree's ``bin/`` or
   an install's library folder). When set it is the only place looked in.
2. The library folder recorded when the package was installed
   (``_paths.LIBDIR``).
3. The dynamic loader's own search (``LD_LIBRARY_PATH``, ``ld.so.cache``,
   the system folders).

The libraries are loaded with ``ctypes.CDLL``, whose calls release the GIL
for as long as the C function runs (callbacks into Python take it back).
"""
from __future__ import annotations

import ctypes
import os
from typing import Callable, Dict, List, Optional, Sequence, Tuple

from . import _paths
from .errors import LibraryNotFoundError

c_int, c_u32, c_i32, c_i64, c_u64 = ctypes.c_int, ctypes.c_uint32, ctypes.c_int32, ctypes.c_int64, ctypes.c_uint64
c_size, c_double, c_str, c_void = ctypes.c_size_t, ctypes.c_double, ctypes.c_char_p, ctypes.c_void_p
P = ctypes.POINTER

# ---- host_kit.h ------------------------------------------------------------------


class TextItem(ctypes.Structure):
    """zora_text_item."""
    _fields_ = [("kind", c_u32), ("index", c_u32), ("line", c_u32), ("record", c_u32),
                ("text", c_str), ("x", c_double), ("y", c_double), ("angle", c_double),
                ("width", c_double), ("measured", c_i32), ("height", c_double), ("face", c_str),
                ("weight", c_i32), ("italic", c_i32), ("color", c_u32)]


CALL_FN = ctypes.CFUNCTYPE(c_i32, c_void, c_u32, P(c_i32), c_u32, P(ctypes.c_uint8), c_u32)
STEP_FN = ctypes.CFUNCTYPE(None, c_void, c_u32, c_i32, c_u32)
TEXT_FN = ctypes.CFUNCTYPE(c_i32, c_void, P(TextItem))

ZORA_TEXT_RUN, ZORA_TEXT_LINE = 1, 2
ZORA_STEP_OPEN, ZORA_STEP_SECTION, ZORA_STEP_READ, ZORA_STEP_CLOSE = 1, 2, 3, 4
ZORA_OPT_BUFFER_KB, ZORA_OPT_LARGE_IO, ZORA_OPT_BREAK_ANSWER, ZORA_OPT_EOF_ANSWER = 1, 2, 3, 4
ZORA_OPT_EMFPLUS = 6

# ---- render.h --------------------------------------------------------------------

NOTE_FN = ctypes.CFUNCTYPE(None, c_void, c_str, c_u32)
WRITE_FN = ctypes.CFUNCTYPE(c_i32, c_void, c_void, c_size)


class RenderOptions(ctypes.Structure):
    """zora_render_options, as ZORA_RENDER_1.2 knows it (ending with emfplus)."""
    _fields_ = [("size", c_u32), ("dpi", c_double), ("scale", c_double), ("width", c_i32),
                ("height", c_i32), ("fit", c_i32), ("background", c_u32), ("svg_text", c_i32),
                ("buffer_kb", c_i64), ("on_note", NOTE_FN), ("note_user", c_void), ("area", c_i32),
                ("emfplus", c_i32)]


class RenderResult(ctypes.Structure):
    """zora_render_result."""
    _fields_ = [("size", c_u32), ("width", c_i32), ("height", c_i32), ("notes", c_u32),
                ("input_failures", c_u32), ("other_failures", c_u32), ("area", c_i32)]


ZORA_FORMAT_PNG, ZORA_FORMAT_SVG, ZORA_FORMAT_PDF = 1, 2, 3
# zora_render_options_init of the options above: the library keeps the older
# versions (ZORA_RENDER_1.0, 1.1) for callers whose options end before area
# or emfplus, and a later default could fill more fields than RenderOptions
# has room for.
OPTIONS_INIT_VERSION = b"ZORA_RENDER_1.2"

# ---- The prototypes: name, result type, argument types ------------------------------

Prototype = Tuple[str, object, Sequence[object]]
KIT: List[Prototype] = [
    ("zora_strerror", c_str, [c_int]),
    ("zora_last_message", c_str, []),
    ("zora_kit_version", c_str, []),
    ("zora_kit_load", c_int, [c_str, P(c_void)]),
    ("zora_kit_free", None, [c_void]),
    ("zora_kit_module_path", c_str, [c_void]),
    ("zora_kit_module_version", c_str, [c_void]),
    ("zora_doc_new", c_int, [c_void, P(c_void)]),
    ("zora_doc_free", None, [c_void]),
    ("zora_doc_set_option", c_int, [c_void, c_int, c_i64]),
    ("zora_doc_on_all", c_int, [c_void, CALL_FN, c_void]),
    ("zora_doc_on_step", c_int, [c_void, STEP_FN, c_void]),
    ("zora_doc_open_file", c_int, [c_void, c_str]),
    ("zora_doc_open_memory", c_int, [c_void, c_void, c_size]),
    ("zora_doc_read_all", c_int, [c_void]),
    ("zora_doc_module_result", c_i32, [c_void]),
    ("zora_doc_close", c_int, [c_void]),
    ("zora_doc_read_at", c_int, [c_void, c_u64, c_void, c_size, P(c_size)]),
    ("zora_doc_input_size", c_int, [c_void, P(c_u64)]),
    ("zora_doc_graphics_header", c_int, [c_void, c_void, c_size]),
    ("zora_image_open", c_int, [c_void, c_u32, c_u32, P(c_void)]),
    ("zora_image_read", c_int, [c_void, c_void, c_u32, P(c_u32)]),
    ("zora_image_close", None, [c_void]),
    ("zora_routine_name", c_str, [c_u32]),
    ("zora_text", c_int, [c_void, c_double, TEXT_FN, c_void]),
]
RENDER: List[Prototype] = [
    ("zora_render_version", c_str, []),
    ("zora_render_size", c_int, [c_void, P(RenderOptions), P(c_i32), P(c_i32)]),
    ("zora_render_write", c_int, [c_void, c_int, P(RenderOptions), WRITE_FN, c_void, P(RenderResult)]),
    ("zora_render_pixels", c_int, [c_void, P(RenderOptions), c_void, c_size, c_size, P(RenderResult)]),
]
# Mapped by symbol version (see OPTIONS_INIT_VERSION).
OPTIONS_INIT: Prototype = ("zora_render_options_init", None, [P(RenderOptions)])

HOST_NAMES = ("libzora_host.so.1", "libzora_host.so")
RENDER_NAMES = ("libzora_render.so.1", "libzora_render.so")
ENV_LIBDIR = "ZOREZ_ORA_LIBDIR"


def _bind(lib: ctypes.CDLL, table: Sequence[Prototype]) -> None:
    for name, restype, argtypes in table:
        f = getattr(lib, name)
        f.restype, f.argtypes = restype, list(argtypes)


def places() -> List[Tuple[str, Optional[str]]]:
    """Where the libraries are looked for, in order: (what, folder), folder
    None for the loader's own search."""
    override = os.environ.get(ENV_LIBDIR)
    if override:
        return [("$%s" % ENV_LIBDIR, override)]
    found: List[Tuple[str, Optional[str]]] = []
    if _paths.LIBDIR:
        found.append(("the folder recorded at install", _paths.LIBDIR))
    found.append(("the loader's path", None))
    return found


def load(names: Sequence[str], folder_first: Optional[str] = None) -> ctypes.CDLL:
    """The first of `names` that loads from the places above (from
    folder_first before them), or LibraryNotFoundError naming every try."""
    tries: List[Tuple[str, Optional[str]]] = []
    if folder_first:
        tries.append(("the host kit's folder", folder_first))
    tries += [p for p in places() if folder_first is None or p[1] != folder_first]
    looked: List[str] = []
    for what, folder in tries:
        for name in names:
            path = os.path.join(folder, name) if folder is not None else name
            if folder is not None and not os.path.exists(path):
                looked.append("  %s: %s: not there" % (what, path))
                continue
            try:
                return ctypes.CDLL(path)  # RTLD_LOCAL: the kit makes its host functions global itself
            except OSError as e:
                looked.append("  %s: %s" % (what, e))
    raise LibraryNotFoundError("%s cannot be loaded; looked in:\n%s\nset %s to the folder that holds it"
                               % (names[0], "\n".join(looked), ENV_LIBDIR))


def folder_of(lib: ctypes.CDLL, symbol: str) -> Optional[str]:
    """The folder a loaded library lies in (dladdr of one of its symbols)."""
    class DlInfo(ctypes.Structure):
        _fields_ = [("dli_fname", c_str), ("dli_fbase", c_void), ("dli_sname", c_str), ("dli_saddr", c_void)]
    libdl = ctypes.CDLL(None)
    info = DlInfo()
    address = ctypes.cast(getattr(lib, symbol), c_void)
    if not hasattr(libdl, "dladdr") or not libdl.dladdr(address, ctypes.byref(info)) or not info.dli_fname:
        return None
    return os.path.dirname(os.path.realpath(os.fsdecode(info.dli_fname)))


def load_host() -> ctypes.CDLL:
    lib = load(HOST_NAMES)
    _bind(lib, KIT)
    return lib


def load_render(host: ctypes.CDLL) -> Tuple[ctypes.CDLL, Callable[..., None]]:
    """libzora_render (from the host kit's folder first) and its versioned
    zora_render_options_init."""
    lib = load(RENDER_NAMES, folder_of(host, "zora_kit_version"))
    _bind(lib, RENDER)
    libdl = ctypes.CDLL(None)
    dlvsym = libdl.dlvsym
    dlvsym.restype, dlvsym.argtypes = c_void, [c_void, c_str, c_str]
    name, restype, argtypes = OPTIONS_INIT
    address = dlvsym(lib._handle, name.encode(), OPTIONS_INIT_VERSION)
    if not address:
        raise LibraryNotFoundError("%s has no %s@%s: a library older than this package"
                                   % (lib._name, name, OPTIONS_INIT_VERSION.decode()))
    init = ctypes.CFUNCTYPE(restype, *argtypes)(address)
    return lib, init


def describe(result: int, host: ctypes.CDLL) -> Tuple[str, str]:
    """zora_strerror(result) and this thread's zora_last_message."""
    name = (host.zora_strerror(result) or b"").decode("utf-8", "replace")
    detail = (host.zora_last_message() or b"").decode("utf-8", "replace")
    return name, detail


def routine_names(host: ctypes.CDLL) -> Dict[int, str]:
    """Every routine id the module calls, with its name."""
    names = {}
    for rid in range(256):
        n = host.zora_routine_name(rid)
        if n:
            names[rid] = n.decode()
    return names
