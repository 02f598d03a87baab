/*
 * Implements the virtual-clock backend. HeadlessClock holds the time and moves it only when asked,
 * firing timer ticks at their own times and calling a moved hook that HeadlessAudio uses to mix
 * and dump sound up to the new time. HeadlessEvents turns the scripted input due at each new clock
 * reading into window messages, and while waiting it moves the clock to the next deadline, input
 * or tick. HeadlessWindow counts presents and copies seen ones into a FrameStore, dumping each as
 * a BMP when asked. headless_platform_create wires the pieces together from the options.
 */
#include "host/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/bmp_file.h"
#include "host/engine_exit.h"
#include "host/headless/headless_ui.h"
#include "host/sjis.h"

namespace r72 {

// ---- clock ---------------------------------------------------------------

bool HeadlessClock::start_timer(uint32_t period_ms, std::function<void()> tick)
{
    // A period of 0 is the no-timer mark that next_tick and advance_to test, so a zero period
    // cannot be started.
    if (period_ms == 0)
        return false;
    period_ = period_ms;
    tick_ = std::move(tick);
    // The first tick comes one full period after now: a 16 ms timer started at 100 fires at 116.
    next_tick_ = now_ + period_;
    return true;
}

void HeadlessClock::stop_timer()
{
    // Clearing period_ is what stops the ticks: next_tick returns -1 and the loop in advance_to no
    // longer runs.
    period_ = 0;
    tick_ = nullptr;
}

int64_t HeadlessClock::next_tick() const { return period_ ? next_tick_ : -1; }

void HeadlessClock::advance_to(int64_t time)
{
    // The clock is capped at the limit before ticking, so it never passes limit_, while ticks due
    // at or before the limit still run.
    const bool limited = limit_ > 0 && time >= limit_;
    if (limited)
        time = limit_;
    // Each due tick runs with now_ set to its own time, and the moved hook runs first so sound is
    // mixed up to that instant before the tick changes anything. With now 0 and period 10,
    // advance_to(25) runs ticks at 10 and 20, and then now becomes 25.
    while (period_ && next_tick_ <= time) {
        now_ = next_tick_;
        next_tick_ += period_;
        if (moved_)
            moved_();
        tick_();
    }
    // A target earlier than now leaves the clock where it is, so time never moves backward.
    if (time > now_)
        now_ = time;
    if (moved_)
        moved_();
    if (limited) {
        std::fprintf(stderr, "r72: headless time limit of %lld ms reached\n", static_cast<long long>(limit_));
        limit_ = 0;  // end handlers may still wait
        engine_exit(exit_code_time_limit);
    }
}

// ---- events --------------------------------------------------------------

void ScriptSource::take_due(int64_t now, std::vector<InputEvent>& out)
{
    // Events are taken in file order, and taking stops at the first one later than now, so each
    // event is delivered at the first look at or after its time.
    while (next_ < script_.size() && script_[next_].time <= now)
        out.push_back(script_[next_++]);
}

int64_t ScriptSource::next_look(int64_t now, int64_t until)
{
    // The next look is the earlier of the waiter's limit and the next scripted event, but always
    // at least 1 ms past now so that the clock moves and deliver_due looks again. With now 50,
    // next event 50 and until 80, the result is 51.
    if (next_ < script_.size())
        until = std::min<int64_t>(until, script_[next_].time);
    return std::max(until, now + 1);
}

HeadlessEvents::HeadlessEvents(HeadlessClock& clock, InputTracker& tracker, HeadlessJoystick& joystick,
                               std::vector<InputEvent> script)
    : HeadlessEvents(clock, tracker, joystick, std::make_unique<ScriptSource>(std::move(script)))
{
}

HeadlessEvents::HeadlessEvents(HeadlessClock& clock, InputTracker& tracker, HeadlessJoystick& joystick,
                               std::unique_ptr<InputSource> source)
    : clock_(clock), tracker_(tracker), joystick_(joystick), source_(std::move(source))
{
}

size_t HeadlessEvents::pending_script_events() const
{
    // Only the file-backed source counts pending events; any other source reports zero.
    auto* script = dynamic_cast<const ScriptSource*>(source_.get());
    return script ? script->pending() : 0;
}

void HeadlessEvents::post(const WindowMessage& message) { queue_.push(message); }

void HeadlessEvents::deliver(const InputEvent& event)
{
    // Events without their own point use the tracker's current cursor, so a button press lands
    // where the last move left the cursor.
    int x = 0, y = 0;
    tracker_.cursor_position(x, y);
    if (event.has_point) {
        x = event.x;
        y = event.y;
    }
    auto button = [&](MouseButton which, bool down) {
        // Button messages are stamped with the virtual time cut to 32 bits.
        post(tracker_.mouse_button(which, down, x, y, static_cast<uint32_t>(clock_.now())));
    };

    switch (event.kind) {
    case InputEventKind::move: post(tracker_.mouse_move(x, y)); break;
    case InputEventKind::left_down: button(MouseButton::left, true); break;
    case InputEventKind::left_up: button(MouseButton::left, false); break;
    case InputEventKind::right_down: button(MouseButton::right, true); break;
    case InputEventKind::right_up: button(MouseButton::right, false); break;
    case InputEventKind::middle_down: button(MouseButton::middle, true); break;
    case InputEventKind::middle_up: button(MouseButton::middle, false); break;
    case InputEventKind::wheel: post(tracker_.wheel(static_cast<int>(event.value))); break;
    case InputEventKind::key_down: post(tracker_.key(static_cast<uint32_t>(event.value), true)); break;
    case InputEventKind::key_up: post(tracker_.key(static_cast<uint32_t>(event.value), false)); break;
    case InputEventKind::text:
        // Text is converted to Shift JIS and each byte is posted as its own character message, so
        // a double-byte character arrives as two messages.
        for (unsigned char byte : utf8_to_sjis(event.text))
            post({wm::character, byte, 1});
        break;
    case InputEventKind::pad:
        joystick_.set({true, event.x, event.y, static_cast<uint32_t>(event.value)});
        break;
    case InputEventKind::unplug: joystick_.set({}); break;
    case InputEventKind::caps: tracker_.set_toggle(0x14, event.value != 0); break;
    case InputEventKind::focus:
        // Losing focus releases all the input the tracker holds as pressed.
        if (!event.value)
            tracker_.release_all();
        post({wm::activate_app, static_cast<uint64_t>(event.value), 0});
        break;
    case InputEventKind::close: post({wm::close, 0, 0}); break;
    case InputEventKind::message:
        post({static_cast<uint32_t>(event.value), static_cast<uint64_t>(event.wparam), event.lparam});
        break;
    case InputEventKind::answer: break;  // taken by the message boxes
    }
}

void HeadlessEvents::deliver_due()
{
    // Input is looked at once per clock reading: events that come while the
    // clock stands still wait for its next move, as they would in a replay.
    if (clock_.now() == last_look_)
        return;
    last_look_ = clock_.now();
    // The buffer is reused at each look, and events reach deliver in the order the source gave
    // them.
    due_.clear();
    source_->take_due(last_look_, due_);
    for (const InputEvent& event : due_)
        deliver(event);
}

bool HeadlessEvents::take(WindowMessage& out) { return queue_.take(out); }

bool HeadlessEvents::poll(WindowMessage& out)
{
    deliver_due();
    return take(out);
}

bool HeadlessEvents::wait(WindowMessage& out, uint32_t timeout_ms)
{
    // The deadline is in virtual time: a 100 ms wait begun at 1000 ends when the clock reaches
    // 1100.
    const int64_t deadline = clock_.now() + timeout_ms;
    for (;;) {
        deliver_due();
        if (take(out))
            return true;
        if (clock_.now() >= deadline)
            return false;
        // Jump to whatever happens first: the deadline, the next input or
        // the next timer tick (which may post a message).
        int64_t step = deadline;
        if (int64_t tick = clock_.next_tick(); tick >= 0)
            step = std::min(step, tick);
        // next_look may pull the step earlier, to the next input, and the max keeps the step past
        // now. With now 1000, deadline 1100, a tick at 1016 and input at 1050, the clock moves to
        // 1016, the tick may post a message, and the loop looks again.
        clock_.advance_to(source_->next_look(clock_.now(), std::max(step, clock_.now() + 1)));
    }
}

// ---- window --------------------------------------------------------------

bool HeadlessWindow::can_open(int width, int height)
{
    // Either side outside 1 to 8192 is refused.
    return width > 0 && height > 0 && width <= 8192 && height <= 8192;
}

bool HeadlessWindow::open(int width, int height, std::string_view title_sjis)
{
    if (!can_open(width, height))
        return false;
    width_ = width;
    height_ = height;
    title_ = title_sjis;
    // The frame store is reset to zeros at the new size, so frames of the old size are ignored
    // from then on.
    frame_.resize(width, height);
    if (!frames_dir_.empty()) {
        // A directory that cannot be created is not reported here.
        std::error_code ignored;
        std::filesystem::create_directories(frames_dir_, ignored);
    }
    return true;
}

void HeadlessWindow::present(const FrameView& frame, const PixelRect& area)
{
    // A frame of another size is neither counted nor kept.
    if (frame.width != width_ || frame.height != height_)
        return;
    // Counting comes before the seen test, so present_count includes presents that were not
    // stored, and the dump file names follow this count.
    ++presents_;
    // Unseen, no copy into the frame store: 118M of the sample game's
    // 1.79G instructions unheard.
    if (!seen_)
        return;
    frame_.update(frame, area);
    if (!frames_dir_.empty()) {
        char name[32];
        // The first dumped present of a run is named frame000001.bmp.
        std::snprintf(name, sizeof name, "frame%06d.bmp", presents_);
        std::string error;
        // The whole stored picture is written, not only the updated area; a failed write is
        // reported and the run goes on.
        if (!bmp_write(std::filesystem::path(frames_dir_) / name, last_frame(), error))
            std::fprintf(stderr, "r72: %s\n", error.c_str());
    }
}

FrameView HeadlessWindow::last_frame() const { return frame_.view(); }

// ---- message boxes -------------------------------------------------------

namespace {

// Keeps each box on one log line by writing CR and LF as the two-character sequences backslash-r
// and backslash-n.
std::string escape_line_ends(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

}  // namespace

BoxAnswer HeadlessBoxes::show(BoxKind kind, std::string_view title_sjis, std::string_view text_sjis)
{
    // Scripted answers are used one per box in order; once they run out, the policy answers every
    // further box.
    BoxAnswer given = policy_;
    if (next_answer_ < answers_.size())
        given = answers_[next_answer_++];
    // Only ok and yes count as agreement. A box that is neither confirm nor question always gets
    // ok, and a no given to a confirm box becomes cancel.
    const bool agreed = given == BoxAnswer::ok || given == BoxAnswer::yes;
    BoxAnswer answer = BoxAnswer::ok;
    if (kind == BoxKind::confirm)
        answer = agreed ? BoxAnswer::ok : BoxAnswer::cancel;
    else if (kind == BoxKind::question)
        answer = agreed ? BoxAnswer::yes : BoxAnswer::no;

    std::string line = std::string("message box: ") + box_kind_name(kind) + " \"" +
                       escape_line_ends(sjis_to_utf8(title_sjis)) + "\" \"" +
                       escape_line_ends(sjis_to_utf8(text_sjis)) + "\" -> " + box_answer_name(answer);
    // Each line goes both to standard error and to the log kept for tests.
    std::fprintf(stderr, "r72: %s\n", line.c_str());
    log_.push_back(std::move(line));
    return answer;
}

// ---- sound ----------------------------------------------------------------

namespace {

void put_u16(std::FILE* file, uint16_t value)
{
    // Little-endian, as WAV requires: 0x1234 is written as 0x34 and then 0x12.
    const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    std::fwrite(bytes, 1, 2, file);
}

void put_u32(std::FILE* file, uint32_t value)
{
    put_u16(file, static_cast<uint16_t>(value));
    put_u16(file, static_cast<uint16_t>(value >> 16));
}

// The 44-byte header of a 16-bit stereo PCM WAV file of `frames` frames.
void put_wav_header(std::FILE* file, int64_t frames)
{
    // Four bytes a frame, for two 16-bit channels, capped so that the RIFF size 36 + data_bytes
    // still fits in 32 bits. 44,100 frames give 176,400 data bytes and a RIFF size of 176,436.
    const uint32_t data_bytes = static_cast<uint32_t>(std::min<int64_t>(frames * 4, 0xFFFFFFFFll - 36));
    std::fwrite("RIFF", 1, 4, file);
    put_u32(file, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    // The standard PCM fmt chunk: 16 bytes long, format 1 (PCM), 2 channels, the rate, a byte rate
    // of rate × 4, a block of 4 bytes and 16 bits a sample.
    put_u32(file, 16);
    put_u16(file, 1);
    put_u16(file, 2);
    put_u32(file, HeadlessAudio::dump_rate);
    put_u32(file, HeadlessAudio::dump_rate * 4);
    put_u16(file, 4);
    put_u16(file, 16);
    std::fwrite("data", 1, 4, file);
    put_u32(file, data_bytes);
}

}  // namespace

HeadlessAudio::HeadlessAudio(HeadlessClock& clock, std::string dump_path)
    : clock_(clock), dump_path_(std::move(dump_path))
{
    if (!dump_path_.empty()) {
        // The header is first written for zero frames; finish_dump seeks back and rewrites it with
        // the real count.
        dump_ = std::fopen(dump_path_.c_str(), "wb");
        if (dump_)
            put_wav_header(dump_, 0);
        else
            std::fprintf(stderr, "r72: --dump-audio: cannot write %s\n", dump_path_.c_str());
    }
    // From here on every clock move mixes sound up to the new time; the destructor removes the
    // hook.
    clock_.set_moved_hook([this] { catch_up(); });
}

HeadlessAudio::~HeadlessAudio()
{
    // Mixes the last stretch up to the final clock time before the hook is dropped and the header
    // is rewritten.
    catch_up();
    clock_.set_moved_hook(nullptr);
    finish_dump();
}

bool HeadlessAudio::open(int rate, AudioFill fill)
{
    // Only the dump rate is accepted, and a second open before close fails.
    if (open_ || rate != dump_rate || !fill)
        return false;
    // Frames up to now are mixed with the old state first, so the new fill only produces frames
    // after the open; the device starts paused.
    catch_up();
    fill_ = std::move(fill);
    open_ = true;
    paused_ = true;
    return true;
}

void HeadlessAudio::pause(bool paused)
{
    // Catching up before the change makes the pause take effect at exactly the current virtual
    // time.
    catch_up();
    paused_ = paused;
}

void HeadlessAudio::close()
{
    catch_up();
    open_ = false;
    paused_ = true;
    fill_ = nullptr;
}

void HeadlessAudio::catch_up()
{
    // A fill that locks the device (it should not) must not mix twice.
    if (mixing_)
        return;
    // The frame target for the current time: at 1,500 ms it is 1500 × 44100 / 1000 = 66,150.
    // Integer division rounds down, and the remainder is made up at a later move.
    const int64_t target = clock_.now() * dump_rate / 1000;
    if (target <= done_)
        return;
    mixing_ = true;
    // Mixing goes in pieces of at most 4,096 frames; each piece starts as silence, so a closed or
    // paused device dumps zeros.
    constexpr int64_t piece = 4096;
    while (done_ < target) {
        const size_t frames = static_cast<size_t>(std::min(piece, target - done_));
        samples_.assign(frames * 2, 0);
        if (open_ && !paused_)
            fill_(samples_.data(), frames);
        write_dump(samples_.data(), frames);
        // done_ counts every frame, silent or not, so the dump's length follows virtual time.
        done_ += static_cast<int64_t>(frames);
    }
    mixing_ = false;
}

void HeadlessAudio::write_dump(const int16_t* samples, size_t frames)
{
    if (!dump_)
        return;
    bytes_.resize(frames * 4);
    for (size_t i = 0; i < frames * 2; ++i) {
        // Each sample is written low byte first.
        bytes_[2 * i] = static_cast<uint8_t>(samples[i]);
        bytes_[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
    }
    std::fwrite(bytes_.data(), 1, bytes_.size(), dump_);
}

void HeadlessAudio::finish_dump()
{
    if (!dump_)
        return;
    // The header is rewritten in place now that done_ gives the real length, and the samples
    // already written stay after it.
    std::fseek(dump_, 0, SEEK_SET);
    put_wav_header(dump_, done_);
    if (std::fclose(dump_) != 0)
        std::fprintf(stderr, "r72: --dump-audio: cannot write %s\n", dump_path_.c_str());
    dump_ = nullptr;
}

// ---- the platform --------------------------------------------------------

std::unique_ptr<Platform> headless_platform_create(const Options& options, std::string& error)
{
    std::vector<InputEvent> script;
    if (!options.input_file.empty()) {
        std::ifstream file(options.input_file, std::ios::binary);
        if (!file) {
            error = "cannot read the input file " + options.input_file;
            return nullptr;
        }
        std::stringstream text;
        text << file.rdbuf();
        if (!input_script_parse(text.str(), script, error)) {
            error = options.input_file + ": " + error;
            return nullptr;
        }
    }

    std::vector<BoxAnswer> answers;
    // Answer events move out of the script into the box answers, in file order, so they never
    // reach the event queue.
    for (const InputEvent& event : script)
        if (event.kind == InputEventKind::answer)
            answers.push_back(static_cast<BoxAnswer>(event.value));
    std::erase_if(script, [](const InputEvent& event) { return event.kind == InputEventKind::answer; });

    auto platform = std::make_unique<Platform>();
    platform->headless = true;
    platform->virtual_clock = true;
    platform->options = options;
    // A negative max_ms takes the default limit, and 0 becomes a 1 ms limit, because the clock
    // treats 0 as no limit.
    const int64_t limit = options.max_ms >= 0 ? options.max_ms : headless_default_max_ms;
    auto clock = std::make_unique<HeadlessClock>(limit == 0 ? 1 : limit);
    auto tracker = std::make_unique<InputTracker>();
    auto joystick = std::make_unique<HeadlessJoystick>();
    // Audio and events keep references to the clock, tracker and joystick. Moving the unique_ptrs
    // into the platform afterwards keeps the same objects alive at the same addresses.
    platform->audio = std::make_unique<HeadlessAudio>(*clock, options.dump_audio);
    platform->events = std::make_unique<HeadlessEvents>(*clock, *tracker, *joystick, std::move(script));
    platform->clock = std::move(clock);
    platform->input = std::move(tracker);
    platform->joystick = std::move(joystick);
    platform->window = std::make_unique<HeadlessWindow>(options.frames_dir);
    platform->boxes = std::make_unique<HeadlessBoxes>(options.answer, std::move(answers));
    platform->ui = std::make_unique<HeadlessUi>();
    platform->paths = host_paths_resolve(options.config_dir, options.data_dir);
    return platform;
}

}  // namespace r72
