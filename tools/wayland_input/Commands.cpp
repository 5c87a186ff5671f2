// The commands as one table: a name, how many numbers or words follow it, and what it does.
#include "Commands.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "Compositor.h"

namespace taskreel::input {
namespace {

// One command under way, as its handler sees it. It holds references to runCommand's own
// variables, so a handler must not keep it beyond the call.
struct Call {
    Compositor& compositor;
    const std::vector<std::string>& arguments;
    std::string& answer;

    // The argument at `index` as a whole number, or false.
    bool number(size_t index, int& value) const {
        // from_chars skips no blanks and takes no plus sign, and comparing `end` with the end of
        // the text turns away trailing characters: "12" and "-3" pass, "12px" fails. A value too
        // large for int comes back as an error.
        const std::string& text = arguments[index];
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    }
    // Arguments `first` and `first + 1` as a place on the output, or the reason they are not one.
    bool place(size_t first, int& x, int& y, std::string& why) const {
        if (!number(first, x) || !number(first + 1, y)) {
            why = "X and Y are whole numbers";
            return false;
        }
        // The far edges are already outside: on a 480x800 output the last place is (479, 799).
        if (x < 0 || y < 0 || x >= compositor.width() || y >= compositor.height()) {
            why = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the output (" +
                  std::to_string(compositor.width()) + "x" + std::to_string(compositor.height()) + ")";
            return false;
        }
        return true;
    }
};

using Handler = std::string (*)(Call&);  // returns the reason of a failure, empty on success

// The pointer moves before the button goes down, because a button event carries no place and acts
// where the pointer is. A refused place sends nothing.
std::string down(Call& call) {
    int x = 0, y = 0;
    std::string why;
    if (!call.place(0, x, y, why)) return why;
    call.compositor.pointerMove(x, y);
    call.compositor.pointerButton(true);
    return {};
}

std::string move(Call& call) {
    int x = 0, y = 0;
    std::string why;
    if (!call.place(0, x, y, why)) return why;
    call.compositor.pointerMove(x, y);
    return {};
}

std::string up(Call& call) {
    call.compositor.pointerButton(false);
    return {};
}

std::string tap(Call& call) {
    std::string why = down(call);
    // down() gives a reason only when it has pressed nothing, so the release is sent only after a
    // press.
    if (why.empty()) call.compositor.pointerButton(false);
    return why;
}

std::string drag(Call& call) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, steps = 0;
    std::string why;
    // Both places and STEPS are checked before the first event, so a refused drag never leaves the
    // button held.
    if (!call.place(0, x1, y1, why) || !call.place(2, x2, y2, why)) return why;
    if (!call.number(4, steps) || steps < 1 || steps > 10000) return "STEPS is a number from 1 to 10000";
    call.compositor.pointerMove(x1, y1);
    call.compositor.pointerButton(true);
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing keeps the fraction until the end: from x 0 to 10 in 3 steps
        // gives 3, 6 and 10. In the last round `step` equals `steps`, so the drag ends exactly on
        // the second place.
        call.compositor.pointerMove(x1 + (x2 - x1) * step / steps, y1 + (y2 - y1) * step / steps);
    }
    call.compositor.pointerButton(false);
    return {};
}

std::string key(Call& call) {
    uint32_t code = call.compositor.keyCode(call.arguments[0]);
    if (code == 0) return "no key of the keymap types " + call.arguments[0];
    call.compositor.key(code);
    return {};
}

// A tab separates the columns and a line break ends the line, so neither may come through from an
// app id or a title.
std::string oneLine(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string toplevels(Call& call) {
    for (const ToplevelInfo& toplevel : call.compositor.toplevels()) {
        std::string states;
        for (auto [on, name] : {std::pair{toplevel.activated, "activated"}, std::pair{toplevel.maximized, "maximized"},
                                std::pair{toplevel.minimized, "minimized"}, std::pair{toplevel.fullscreen, "fullscreen"}}) {
            if (on) states += (states.empty() ? "" : ",") + std::string(name);
        }
        call.answer += oneLine(toplevel.appId) + "\t" + oneLine(toplevel.title) + "\t" + states + "\n";
    }
    return {};
}

struct Command {
    const char* name;
    size_t arguments;
    Handler handler;
};

constexpr Command kCommands[] = {
    {"down", 2, down}, {"move", 2, move}, {"up", 0, up},   {"tap", 2, tap},
    {"drag", 5, drag}, {"key", 1, key},   {"toplevels", 0, toplevels},
};

}  // namespace

// A run of blanks counts as one separator. A blank line gives an empty list, which runCommand
// answers with an error.
std::vector<std::string> words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> list;
    for (std::string word; stream >> word;) list.push_back(word);
    return list;
}

std::string runCommand(Compositor& compositor, const std::vector<std::string>& command) {
    if (command.empty()) return "error an empty command\n";
    const Command* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                        [&](const Command& known) { return command[0] == known.name; });
    if (found == std::end(kCommands)) return "error unknown command " + command[0] + "\n";
    // The handlers index their arguments without a check of their own and rely on this test.
    if (command.size() - 1 != found->arguments) {
        return "error " + command[0] + " takes " + std::to_string(found->arguments) + " arguments\n";
    }
    std::vector<std::string> arguments(command.begin() + 1, command.end());
    std::string answer;
    Call call{compositor, arguments, answer};
    std::string why = found->handler(call);
    // A handler that fails has sent no events, so its error needs no round trip first.
    if (!why.empty()) return "error " + why + "\n";
    if (!compositor.roundtrip()) return "error the compositor closed the connection\n";
    return answer + "ok\n";
}

bool isFinalLine(const std::string& line) { return line == "ok" || line.rfind("error ", 0) == 0; }

}  // namespace taskreel::input
