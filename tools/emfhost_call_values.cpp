// SPDX-License-Identifier: MIT
// emfhost_call_values.cpp: one recorded call as a JSON object for emfhost
// dump --json; the line for people beside the values.
#include "emfhost.h"
#include "emfhost_fields.h"
#include "emfhost_json.h"

namespace emfhost {

nlohmann::ordered_json CallValues(const host::Call& c, uint32_t charSet) {
    nlohmann::ordered_json o;
    const char* name = host::RoutineName(c.routine);
    o["routine"] = c.routine == 0 ? "host" : name ? name : "?";
    o["args"] = c.ints;
    if (c.hasBytes) {
        const std::string hex = HexBytes(c.bytes);
        o["bytes"] = hex == "-" ? "" : hex;
    }
    const bool draw = c.routine == ZORA_ID_SoDraw;
    if ((draw || c.routine == ZORA_ID_SoAttr) && c.ints.size() >= 2) {
        const uint32_t code = static_cast<uint32_t>(c.ints[0]);
        const uint32_t size = static_cast<uint32_t>(c.ints[1]);
        const char* command = CommandName(draw, code);
        nlohmann::ordered_json cmd;
        cmd["name"] = command ? command : nullptr;
        cmd["code"] = code;
        cmd["size"] = size;
        // Fields only from a payload of a size the command can have.
        const bool fits = CommandFits(draw, code, size) && c.bytes.size() == size;
        cmd["valid"] = fits;
        if (fits) cmd.update(PayloadValues(code, c.bytes));
        o["command"] = std::move(cmd);
    }
    if (c.routine == ZORA_ID_SoEmitChar && !c.ints.empty()) {
        TextRun run;
        run.SetCharSet(charSet);
        run.Add(static_cast<uint32_t>(c.ints[0]));
        o["char"] = {{"code", static_cast<uint32_t>(c.ints[0])}, {"character", run.Text()}};
    }
    o["text"] = DescribeCall(c);
    return o;
}

}  // namespace emfhost
