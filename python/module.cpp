// vorlo._vorlo: the C library as the Python package (vorlo/__init__.py)
// calls it. Songs are handles shared with whatever still needs them;
// rendered samples stay in the library's buffer, which the numpy array owns
// through a capsule; every render and wait runs without the interpreter's
// lock, so other Python threads go on meanwhile.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "vorlo/vorlo.h"

namespace py = pybind11;

namespace {

using SongHandle = std::shared_ptr<vorlo_song>;
using Log = std::vector<std::string>;

// Why a song cannot be rendered, in vorlo's words; the package raises it
// as vorlo.SongError with the song's diagnostics.
struct SongFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Raises MemoryError, ValueError or RuntimeError for a status that is no
// fault of the song.
[[noreturn]] void RaiseStatus(vorlo_status status) {
  if (status == VORLO_ERROR_NO_MEMORY) throw std::bad_alloc();
  if (status == VORLO_ERROR_ARGUMENT) throw py::value_error(vorlo_status_text(status));
  throw std::runtime_error(vorlo_status_text(status));
}

// A context for one call: its log entries collected into `log`, its render
// on at most `threads` threads.
class CallContext {
 public:
  explicit CallContext(Log& log, unsigned threads = 0) {
    if (vorlo_status status = vorlo_context_new(&context_); status != VORLO_OK) RaiseStatus(status);
    vorlo_context_set_log(context_, &Collect, &log);
    vorlo_context_set_threads(context_, threads);
  }
  ~CallContext() { vorlo_context_free(context_); }
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;
  const vorlo_context* get() const { return context_; }

 private:
  static void Collect(void* user, const char* text, size_t length) {
    try {
      static_cast<Log*>(user)->emplace_back(text, length);
    } catch (...) {
      // An entry that finds no memory is dropped, as vorlo drops an unwritable one.
    }
  }
  vorlo_context* context_ = nullptr;
};

std::optional<std::string> Optional(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}

std::optional<uint32_t> Place(uint32_t place) {
  return place ? std::optional<uint32_t>(place) : std::nullopt;
}

// severity, line, column, text and suggestion of a diagnostic, as the
// package's Diagnostic takes them.
using DiagnosticFields = std::tuple<std::string, std::optional<uint32_t>, std::optional<uint32_t>, std::string,
                                    std::optional<std::string>>;

// A song as loaded: the handle, and the log entries its load made.
class Song {
 public:
  static Song FromPath(const std::string& path) {
    return Load([&](const vorlo_context* context, vorlo_song** song) {
      return vorlo_song_load_file(context, path.c_str(), song);
    });
  }

  static Song FromText(const std::string& text, const std::string& name) {
    return Load([&](const vorlo_context* context, vorlo_song** song) {
      return vorlo_song_load_text(context, text.data(), text.size(), name.c_str(), song);
    });
  }

  // A song may load and still be refused by the renderer.
  bool loaded() const {
    uint64_t frames;
    return vorlo_song_frames(song_.get(), &frames) != VORLO_ERROR_NOT_LOADED;
  }
  std::string error() const {
    const char* text = vorlo_song_error(song_.get());
    return text ? text : "";
  }
  std::string name() const { return vorlo_song_name(song_.get()); }
  uint64_t frames() const {
    uint64_t frames = 0;
    vorlo_status status = vorlo_song_frames(song_.get(), &frames);
    if (status != VORLO_OK) RaiseSongError(status);
    return frames;
  }
  const Log& log() const { return log_; }
  const SongHandle& handle() const { return song_; }

  // Each diagnostic, the checker's warnings among them.
  std::vector<DiagnosticFields> diagnostics() const {
    vorlo_diagnostics* list = nullptr;
    if (vorlo_status status = vorlo_song_diagnostics(song_.get(), VORLO_DIAGNOSTICS_WARNINGS, &list);
        status != VORLO_OK) {
      RaiseStatus(status);
    }
    std::unique_ptr<vorlo_diagnostics, decltype(&vorlo_diagnostics_free)> owned(list, &vorlo_diagnostics_free);
    static constexpr const char* severities[] = {"error", "warning", "note"};
    std::vector<DiagnosticFields> result;
    for (size_t index = 0; index < vorlo_diagnostics_count(list); ++index) {
      vorlo_diagnostic d;
      vorlo_diagnostics_get(list, index, &d);
      result.emplace_back(severities[d.severity], Place(d.line), Place(d.column), d.text, Optional(d.suggestion));
    }
    return result;
  }

  // Throws SongFault for a song that cannot be rendered, else the status's own error.
  [[noreturn]] void RaiseSongError(vorlo_status status) const {
    const char* why = vorlo_song_error(song_.get());
    if (!why) RaiseStatus(status);
    throw SongFault(why);
  }

 private:
  // Runs `load(context, &song)` without the interpreter's lock, keeping its log.
  template <typename LoadCall>
  static Song Load(LoadCall load) {
    Log log;
    vorlo_song* song = nullptr;
    vorlo_status status;
    {
      CallContext context(log);
      py::gil_scoped_release unlocked;
      status = load(context.get(), &song);
    }
    return Song(status, song, std::move(log));
  }

  Song(vorlo_status status, vorlo_song* song, Log log) : song_(song, &vorlo_song_free), log_(std::move(log)) {
    if (status != VORLO_OK && status != VORLO_ERROR_LOAD) RaiseStatus(status);
  }

  SongHandle song_;
  Log log_;
};

// The song's samples as an int16 array of shape (frames, 2) over the
// library's own buffer, and the log of its load and render.
std::pair<py::array_t<int16_t>, Log> Render(const Song& song, unsigned threads) {
  Log log = song.log();
  vorlo_audio* audio = nullptr;
  vorlo_status status;
  {
    CallContext context(log, threads);
    py::gil_scoped_release unlocked;
    status = vorlo_render(context.get(), song.handle().get(), &audio);
  }
  if (status != VORLO_OK) song.RaiseSongError(status);
  py::capsule owner(audio, [](void* audio) { vorlo_audio_free(static_cast<vorlo_audio*>(audio)); });
  const auto frames = static_cast<py::ssize_t>(vorlo_audio_frames(audio));
  py::array_t<int16_t> samples({frames, py::ssize_t{VORLO_CHANNELS}}, vorlo_audio_samples(audio), owner);
  return {std::move(samples), std::move(log)};
}

py::bytes WavHeader(uint64_t frames) {
  uint8_t header[VORLO_WAV_HEADER_BYTES];
  if (vorlo_status status = vorlo_wav_header(frames, header); status != VORLO_OK) RaiseStatus(status);
  return py::bytes(reinterpret_cast<const char*>(header), sizeof header);
}

// vorlo.stream's iterator. The library hands a stream's blocks to a
// callback, so the render runs on a thread of its own, which copies each
// block out and waits while `depth` blocks are waiting to be taken; the
// iterator takes them in order. An iterator dropped before the end stops
// the render.
class Stream {
 public:
  Stream(const Song& song, size_t blockFrames, unsigned threads) : song_(song) {
    producer_ = std::thread([this, blockFrames, threads] { Produce(blockFrames, threads); });
  }
  ~Stream() {
    {
      std::lock_guard lock(mutex_);
      abandoned_ = true;
    }
    changed_.notify_all();
    py::gil_scoped_release unlocked;
    producer_.join();
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  py::array_t<int16_t> Next() {
    std::vector<int16_t> block;
    {
      py::gil_scoped_release unlocked;
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !blocks_.empty() || finished_; });
      if (!blocks_.empty()) {
        block = std::move(blocks_.front());
        blocks_.pop_front();
      }
    }
    changed_.notify_all();
    if (block.empty()) {
      if (status_ != VORLO_OK) song_.RaiseSongError(status_);
      throw py::stop_iteration();
    }
    auto* owned = new std::vector<int16_t>(std::move(block));
    py::capsule owner(owned, [](void* block) { delete static_cast<std::vector<int16_t>*>(block); });
    return py::array_t<int16_t>({static_cast<py::ssize_t>(owned->size() / VORLO_CHANNELS), py::ssize_t{VORLO_CHANNELS}},
                                owned->data(), owner);
  }

 private:
  static constexpr size_t depth = 2;

  void Produce(size_t blockFrames, unsigned threads) {
    Log log;
    vorlo_status status;
    try {
      CallContext context(log, threads);
      status = vorlo_render_stream(context.get(), song_.handle().get(), blockFrames, &Take, this);
    } catch (const std::bad_alloc&) {
      status = VORLO_ERROR_NO_MEMORY;
    } catch (...) {
      status = VORLO_ERROR_INTERNAL;
    }
    {
      std::lock_guard lock(mutex_);
      status_ = status == VORLO_STOPPED ? VORLO_OK : status;
      finished_ = true;
    }
    changed_.notify_all();
  }

  static vorlo_status Take(void* user, const int16_t* samples, size_t frames) {
    auto* stream = static_cast<Stream*>(user);
    try {
      std::vector<int16_t> block(samples, samples + frames * VORLO_CHANNELS);
      std::unique_lock lock(stream->mutex_);
      stream->changed_.wait(lock, [stream] { return stream->blocks_.size() < depth || stream->abandoned_; });
      if (stream->abandoned_) return VORLO_STOPPED;
      stream->blocks_.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
      return VORLO_ERROR_NO_MEMORY;
    }
    stream->changed_.notify_all();
    return VORLO_OK;
  }

  Song song_;
  std::thread producer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<int16_t>> blocks_;
  bool finished_ = false;
  bool abandoned_ = false;
  vorlo_status status_ = VORLO_OK;
};

}  // namespace

PYBIND11_MODULE(_vorlo, module) {
  module.doc() = "The C library under the vorlo package; use the package's functions instead.";
  module.attr("RATE") = VORLO_SAMPLE_RATE;
  module.attr("VERSION") = vorlo_version();

  py::class_<Song>(module, "Song", "A song handle: loaded, or why it did not load.")
      .def_static("from_path", &Song::FromPath, py::arg("path"), "Loads the song file at `path`.")
      .def_static("from_text", &Song::FromText, py::arg("text"), py::arg("name"),
                  "Loads a song's text; `name` stands for its file in messages.")
      .def_property_readonly("loaded", &Song::loaded, "Whether the song loaded (it may still be refused).")
      .def_property_readonly("error", &Song::error, "Why the song cannot be rendered, in vorlo's words; '' if it can.")
      .def_property_readonly("name", &Song::name, "The song's name.")
      .def_property_readonly("frames", &Song::frames, "The frames a render gives.")
      .def("diagnostics", &Song::diagnostics,
           "(severity, line, column, text, suggestion) of each diagnostic, as vorlo-check gives them.");

  module.def("render", &Render, py::arg("song"), py::arg("threads") = 0,
             "Renders `song` into an int16 array of shape (frames, 2); returns it with the log.");
  module.def("wav_header", &WavHeader, py::arg("frames"), "The 44-byte header of a WAV file of `frames` frames.");
  py::register_exception<SongFault>(module, "SongFault");

  py::class_<Stream>(module, "Stream", "The blocks of a song's render, in order.")
      .def(py::init<const Song&, size_t, unsigned>(), py::arg("song"), py::arg("block_frames"),
           py::arg("threads") = 0)
      .def("__iter__", [](Stream& stream) -> Stream& { return stream; })
      .def("__next__", &Stream::Next);
}
