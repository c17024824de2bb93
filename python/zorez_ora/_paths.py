# SPDX-License-Identifier: MIT
"""Where the package's libraries and data were installed. This copy records
nothing: an install (cmake --install, or pip with ZOREZ_ORA_PREFIX set)
writes one with the prefix's folders."""
from typing import Optional

PREFIX: Optional[str] = None
LIBDIR: Optional[str] = None
DATADIR: Optional[str] = None
