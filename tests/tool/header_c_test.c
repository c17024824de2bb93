/* SPDX-License-Identifier: MIT */
/* The installed headers compile as C on their own (their static_asserts
 * included), and an entry point's type takes the module's symbol. */
#include <string.h>

#include "zorez_ora/host_kit.h"
#include "zorez_ora.h"

int main(void) {
    VwStreamReadFn read = 0;
    ZoraTransform t;
    memset(&t, 0, sizeof t);
    (void)read;
    return ZORA_ID_SoDraw == 38 && sizeof(ZoraPlacement) == 188 && ZORA_KIT_OK == 0 &&
                   ZOREZ_ORA_VERSION_MAJOR == 1
               ? 0
               : 1;
}
