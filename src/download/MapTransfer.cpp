/*
 * Runs one map download through libcurl's multi interface into a temporary file beside the
 * destination, checks the answer while it streams in, and renames the file onto the destination
 * only when it holds a complete map. runMapTransfer removes stale temporary files, creates its own
 * with MapPartFile, sets the header, progress and write callbacks, then alternates
 * curl_multi_perform and curl_multi_poll until the transfer ends, is cancelled or the server stays
 * silent too long. MapTransferControl is shared with another thread: cancel() sets a flag, wakes
 * the poll and waits out any wake call, and addReceived sends progress wakes at most every
 * kWakeIntervalMs. MapAnswerScanner keeps the answer's head, its last non-blank bytes and any
 * remark across chunks. The outcome checks then run in a fixed order, and every failure discards
 * the temporary file.
 */
#include "MapTransfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <streambuf>
#include <system_error>
#include <vector>

#include "AppText.h"

#ifndef TRELVANO_VERSION
#error "TRELVANO_VERSION must name the program version"
#endif

namespace {

constexpr long kMaxRedirects = 10;
// addReceived wakes the watcher at most once per this many milliseconds, however many chunks
// arrive.
constexpr std::uint32_t kWakeIntervalMs = 100;
// How long the transfer's thread waits in one go for the server; a cancel
// wakes it earlier.
constexpr int kPollMs = 1000;
// Joined at compile time, so TRELVANO_VERSION has to be a string literal.
const char* const kUserAgent = "Trelvano/" TRELVANO_VERSION " (GPX map download)";
const char kOsmClose[] = "</osm>";
// The length of "</osm>" without its terminating NUL; the scanner keeps this many trailing bytes
// to compare.
constexpr size_t kTailBytes = sizeof kOsmClose - 1;

// Cut to 32 bits, so the value wraps about every 49.7 days; the unsigned subtraction in
// addReceived still gives the elapsed time across a wrap.
std::uint32_t nowMs() {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// For example, "ab</osm>" with count 6 gives "</osm>"; a text no longer than count comes back
// whole.
std::string lastBytes(const std::string& text, size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// `text` with "%1" replaced by `value`.
std::string fillIn(std::string text, const std::string& value) {
  // Only the first "%1" is replaced.
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

struct CurlHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

struct CurlMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

// The easy handle inside the multi handle, taken out again whichever way
// the transfer ends.
class MultiMember {
 public:
  // mAdded records whether the add succeeded, so the destructor removes only a handle that really
  // was added.
  MultiMember(CURLM* multi, CURL* handle) : mMulti(multi), mHandle(handle) {
    mAdded = curl_multi_add_handle(multi, handle) == CURLM_OK;
  }
  // Must run before the multi handle is cleaned up; runMapTransfer closes the block holding this
  // object before it resets the multi handle.
  ~MultiMember() {
    if (mAdded) curl_multi_remove_handle(mMulti, mHandle);
  }
  MultiMember(const MultiMember&) = delete;
  MultiMember& operator=(const MultiMember&) = delete;
  bool added() const { return mAdded; }

 private:
  CURLM* mMulti;
  CURL* mHandle;
  bool mAdded = false;
};

// The multi handle known to the control (for a cancel's wake-up) while the
// transfer runs.
class ControlAttachment {
 public:
  // While attached, cancel() can call curl_multi_wakeup on this multi handle; the destructor
  // detaches before the multi handle is freed, so a later cancel never reaches a freed handle.
  ControlAttachment(MapTransferControl& control, CURLM* multi) : mControl(control) {
    control.attach(multi);
  }
  ~ControlAttachment() { mControl.detach(); }
  ControlAttachment(const ControlAttachment&) = delete;
  ControlAttachment& operator=(const ControlAttachment&) = delete;

 private:
  MapTransferControl& mControl;
};

// Six letters and digits that differ between calls, threads and processes
// (the exclusive creation settles any clash).
std::string uniqueLetters() {
  // The counter keeps two calls in the same clock tick, in the same process, apart.
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x = static_cast<std::uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<std::uint64_t>(getpid()) << 40) ^
                    (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  // splitmix64's finaliser spreads the bits.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  // There are 62 symbols, so each of the six rounds takes x mod 62 as an index and divides x by
  // 62; a remainder of 0 gives 'A' and 61 gives '9'.
  static const char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string letters;
  for (int i = 0; i < 6; ++i) {
    letters += kLetters[x % (sizeof kLetters - 1)];
    x /= sizeof kLetters - 1;
  }
  return letters;
}

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// What the headers of the (last) answer said.
struct AnswerHeaders {
  // Needed to ask libcurl for the status code and length once the headers end.
  CURL* handle = nullptr;
  // Receives the announced total for the progress percentage.
  MapTransferControl* control = nullptr;
  std::string statusText;
  bool encoded = false;
  std::exception_ptr error;  // thrown while reading them (out of memory)
};

void readHeaderLine(AnswerHeaders* headers, char* data, size_t bytes) {
  std::string line(data, bytes);
  while (!line.empty() && isBlank(line.back())) line.pop_back();
  // For "HTTP/1.1 404 Not Found" the first space precedes the code and the text after the second
  // space, "Not Found", becomes statusText; "HTTP/2 200" has no second space and leaves it empty.
  if (line.rfind("HTTP/", 0) == 0) {
    // A new answer (after a redirect or an interim answer) starts afresh.
    headers->encoded = false;
    headers->statusText.clear();
    const size_t code = line.find(' ');
    const size_t text = code == std::string::npos ? code : line.find(' ', code + 1);
    if (text != std::string::npos) headers->statusText = line.substr(text + 1);
  } else if (line.empty()) {
    long status = 0;
    curl_easy_getinfo(headers->handle, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(headers->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // The announced length of an encoded answer is not the size it has
    // once decoded.
    if (status == 200 && !headers->encoded && length > 0) headers->control->setTotal(length);
  } else {
    // HTTP header names ignore case, so the name is lowercased before the compare; any
    // Content-Encoding header, whatever its value, marks the answer as encoded.
    std::string name = line.substr(0, line.find(':'));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "content-encoding") headers->encoded = true;
  }
}

// Returning anything other than size * count, here 0, makes libcurl abort the transfer.
size_t readHeader(char* data, size_t size, size_t count, void* context) {
  auto* headers = static_cast<AnswerHeaders*>(context);
  // Nothing may be thrown through libcurl: the error ends the transfer and
  // is thrown on once libcurl is left.
  try {
    readHeaderLine(headers, data, size * count);
  } catch (...) {
    headers->error = std::current_exception();
    return 0;
  }
  return size * count;
}

// What has arrived of the answer so far, headers included: the silence
// time-out starts again whenever it grows.
curl_off_t arrivedBytes(CURL* handle) {
  // Headers count too, so a server that sends its headers and then pauses starts the silence clock
  // again.
  curl_off_t body = 0;
  curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &body);
  long headers = 0;
  curl_easy_getinfo(handle, CURLINFO_HEADER_SIZE, &headers);
  return body + headers;
}

// A nonzero return aborts the transfer, so a cancel also takes effect inside curl_multi_perform,
// not only between polls.
int transferProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<MapTransferControl*>(context)->cancelled() ? 1 : 0;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement is never scanned again: with
  // "&amp;" to "&", "&amp;lt;" becomes "&lt;", not "<".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Control

void MapTransferControl::cancel() {
  // The flag is set before the wake-up, so a transfer sleeping in curl_multi_poll returns at once
  // and sees it; the mutex keeps detach() from clearing mMulti during the call.
  mCancelled.store(true);
  {
    std::lock_guard<std::mutex> lock(mMultiLock);
    if (mMulti != nullptr) curl_multi_wakeup(mMulti);
  }
  // A wake under way ends first; none follows (the watcher may be gone).
  std::lock_guard<std::mutex> lock(mWakeLock);
}

// The wake callback runs under mWakeLock, which cancel() also takes, so once cancel() has returned
// no wake is running and none will start.
void MapTransferControl::wakeUnlessCancelled() {
  std::lock_guard<std::mutex> lock(mWakeLock);
  if (!mCancelled.load() && mWake) mWake();
}

void MapTransferControl::attach(CURLM* multi) {
  std::lock_guard<std::mutex> lock(mMultiLock);
  mMulti = multi;
}

void MapTransferControl::detach() {
  std::lock_guard<std::mutex> lock(mMultiLock);
  mMulti = nullptr;
}

// Throttled by time: with the last wake at 0 ms, chunks at 50 and 120 ms wake the watcher only at
// 120 ms.
void MapTransferControl::addReceived(std::uint64_t bytes) {
  mReceived.fetch_add(bytes);
  const std::uint32_t now = nowMs();
  if (now - mLastWake.load() >= kWakeIntervalMs) {
    mLastWake.store(now);
    wakeUnlessCancelled();
  }
}

// The catch keeps the noexcept promise, because the wake callback may throw.
void MapTransferControl::wakeNow() noexcept {
  // Called as the transfer ends, also from destructors: a wake that fails
  // (out of memory) leaves the watcher to see finished() by itself.
  try {
    wakeUnlessCancelled();
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// Scanner

void MapAnswerScanner::feed(const char* data, size_t size) {
  // mHead keeps at most the first kHeadBytes bytes, which are all startsLikeAMap looks at.
  if (size == 0) return;
  if (mHead.size() < kHeadBytes) mHead.append(data, std::min(size, kHeadBytes - mHead.size()));
  // The end of the document.
  size_t last = size;
  while (last > 0 && isBlank(data[last - 1])) --last;
  // A chunk made only of blanks leaves mLastContent as it was, so newlines after "</osm>" do not
  // hide it; with a chunk "</os" and then "m>\n", last is 2 and mRecent "</os" plus "m>" gives
  // "</osm>".
  if (last > 0) {
    const size_t from = last > kTailBytes ? last - kTailBytes : 0;
    mLastContent = lastBytes(mRecent + std::string(data + from, last - from), kTailBytes);
  }
  // Updated only after mLastContent, because that step needs the bytes from before this chunk; it
  // keeps the last six bytes of the whole answer, blanks included.
  const size_t recentFrom = size > kTailBytes ? size - kTailBytes : 0;
  mRecent = lastBytes(mRecent + std::string(data + recentFrom, size - recentFrom), kTailBytes);

  // An error remark: "<remark" followed by '>' or white space.
  std::string rest;
  // The search runs over the carried bytes plus this chunk, so a "<remark" split between two
  // chunks is still found; names like "<remarks" are skipped because the next character has to be
  // '>' or a blank.
  if (mRemarkState == RemarkState::None) {
    static const std::string kOpen = "<remark";
    const std::string text = mCarry + std::string(data, size);
    size_t at = text.find(kOpen);
    while (at != std::string::npos && at + kOpen.size() < text.size()) {
      const char next = text[at + kOpen.size()];
      if (next == '>' || isBlank(next)) break;
      at = text.find(kOpen, at + 1);
    }
    // A "<remark" at the very end of the text has no next character yet, so it is carried to the
    // next chunk instead of being judged.
    if (at == std::string::npos || at + kOpen.size() >= text.size()) {
      // Seven bytes are enough to hold any beginning of "<remark" that a later chunk may complete.
      mCarry = lastBytes(text, kOpen.size());
      return;
    }
    mCarry.clear();
    mRemarkState = RemarkState::InTag;
    rest = text.substr(at + kOpen.size());
  } else {
    rest.assign(data, size);
  }
  // Attributes are skipped up to '>'; when no '>' is in this chunk the state stays InTag and the
  // next chunk, taken whole, is searched.
  if (mRemarkState == RemarkState::InTag) {
    const size_t close = rest.find('>');
    if (close == std::string::npos) return;
    mRemarkState = RemarkState::Text;
    rest.erase(0, close + 1);
  }
  // The remark's text runs to the next '<'; it also ends once it exceeds four times
  // kMaxRemarkText, which keeps an endless remark from filling memory. In the Complete state later
  // chunks leave the remark alone.
  if (mRemarkState == RemarkState::Text) {
    const size_t end = rest.find('<');
    mRemark += rest.substr(0, end);
    if (end != std::string::npos || mRemark.size() > 4 * kMaxRemarkText) {
      mRemarkState = RemarkState::Complete;
    }
  }
}

// Runs of blanks become one space and a trailing one is dropped, then the five XML entities are
// decoded.
std::string MapAnswerScanner::remarkText() const {
  std::string text;
  for (char c : mRemark) {
    if (isBlank(c)) {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  text = replaceAll(text, "&quot;", "\"");
  text = replaceAll(text, "&apos;", "'");
  text = replaceAll(text, "&lt;", "<");
  text = replaceAll(text, "&gt;", ">");
  // Decoded last, so an escaped entity such as "&amp;lt;" stays "&lt;" instead of turning into
  // "<".
  text = replaceAll(text, "&amp;", "&");
  // The cut starts at kMaxRemarkText, a valid index since the text is longer, and backs up over
  // continuation bytes (10xxxxxx) so it lands on the first byte of a character.
  if (text.size() > kMaxRemarkText) {
    size_t cut = kMaxRemarkText;
    // Never in the middle of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "\xE2\x80\xA6";
  }
  return text;
}

bool MapAnswerScanner::endsWithOsmClose() const { return mLastContent == kOsmClose; }

bool MapAnswerScanner::startsLikeAMap() const { return mHead.find("<osm") != std::string::npos; }

// ---------------------------------------------------------------------------
// The temporary file

// The file's stream writes straight to its descriptor, keeping the first
// error's errno.
class MapPartFile::Buffer : public std::streambuf {
 public:
  // A 64 KiB put area; bytes reach the descriptor only when it fills or the stream is flushed.
  explicit Buffer(int fd) : mFd(fd), mSpace(64 * 1024) {
    setp(mSpace.data(), mSpace.data() + mSpace.size());
  }
  int error() const { return mErrno; }

 protected:
  // Called with a full put area: it writes the area out, then stores c in the emptied area, so no
  // byte is lost.
  int_type overflow(int_type c) override {
    if (!writeOut()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return writeOut() ? 0 : -1; }

 private:
  // Repeats after short writes and on EINTR; errno is recorded only for the first failure, which
  // is the one reported.
  bool writeOut() {
    const char* from = pbase();
    while (from < pptr()) {
      const ssize_t written = ::write(mFd, from, static_cast<size_t>(pptr() - from));
      if (written < 0) {
        if (errno == EINTR) continue;
        if (mErrno == 0) mErrno = errno;
        return false;
      }
      from += written;
    }
    setp(mSpace.data(), mSpace.data() + mSpace.size());
    return true;
  }

  int mFd;
  std::vector<char> mSpace;
  int mErrno = 0;
};

MapPartFile::MapPartFile(std::filesystem::path destination)
    : mDestination(std::move(destination)) {}

MapPartFile::~MapPartFile() { discard(); }

// The pattern ends in "XXXXXX.part", so lettersAt is where the six X start; a name clash (EEXIST)
// tries new letters, up to 100 times, and any other error ends at once with errno as open() left
// it.
bool MapPartFile::open() {
  const std::string pattern = mapDownloadPartPattern(mDestination).string();
  const size_t lettersAt = pattern.size() - std::strlen("XXXXXX.part");
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = pattern;
    name.replace(lettersAt, 6, uniqueLetters());
    // Exclusive: an existing file, another download's or a link, is never
    // opened.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // mCreated makes discard() and the destructor unlink this file on every path that does not
    // rename it.
    mFd = fd;
    mPath = name;
    mCreated = true;
    // Held until the file is closed: removeLeftovers leaves it alone.
    flock(fd, LOCK_EX | LOCK_NB);
    mBuffer = std::make_unique<Buffer>(fd);
    mStream = std::make_unique<std::ostream>(mBuffer.get());
    return true;
  }
  errno = EEXIST;
  return false;
}

// Flushes the buffer, takes the buffer's first errno if the flush failed and otherwise the one
// from close(); after the first call mFd is -1 and later calls only repeat the result.
bool MapPartFile::close() {
  if (mFd < 0) return mCloseErrno == 0;
  mStream->flush();
  bool closed = !mStream->fail();
  if (!closed) mCloseErrno = mBuffer->error();
  if (::close(mFd) != 0 && closed) {
    closed = false;
    mCloseErrno = errno;
  }
  mFd = -1;
  return closed;
}

// Can be called again safely: each step runs once, and after moveTo succeeds it unlinks nothing.
void MapPartFile::discard() {
  if (mFd >= 0) {
    ::close(mFd);
    mFd = -1;
  }
  if (mCreated) {
    ::unlink(mPath.c_str());
    mCreated = false;
  }
}

// The temporary file is in the destination's directory, so the POSIX rename replaces an existing
// destination in one step and never leaves half a map there.
bool MapPartFile::moveTo(std::error_code& error) {
  close();
  std::filesystem::rename(mPath, mDestination, error);
  if (error) {
    discard();
    return false;
  }
  // Cleared so that the destructor does not unlink the file, which now lives at the destination.
  mCreated = false;
  return true;
}

// For the destination "/t/a.osm" the stem is "a.osm." and a match has 6 + 6 + 5 = 17 characters,
// such as "a.osm.Ab3xY9.part".
bool MapPartFile::isPartFileName(const std::filesystem::path& destination,
                                 const std::string& name) {
  const std::string stem = destination.filename().string() + ".";
  const std::string suffix = ".part";
  if (name.size() != stem.size() + 6 + suffix.size() || name.compare(0, stem.size(), stem) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()),
                     name.end() - static_cast<std::ptrdiff_t>(suffix.size()), isLetterOrDigit);
}

void MapPartFile::removeLeftovers(const std::filesystem::path& destination,
                                  long minimumAgeSeconds) {
  const std::filesystem::path directory =
      destination.has_parent_path() ? destination.parent_path() : std::filesystem::path(".");
  const std::string earlierName = destination.filename().string() + ".part";
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  // An error while listing the directory just ends the loop; leftovers are removed on a
  // best-effort basis.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    const bool earlier = name == earlierName;
    if (!earlier && !isPartFileName(destination, name)) continue;
    const std::string path = entries->path().string();
    struct stat info {};
    // lstat reports a link itself instead of what it points to, so links are seen as links.
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      // Never one of ours: the link goes, not what it points to.
      ::unlink(path.c_str());
      continue;
    }
    if (!S_ISREG(info.st_mode)) continue;
    // Earlier versions used that one name and did not lock it.
    if (earlier) {
      ::unlink(path.c_str());
      continue;
    }
    // A file just created is not locked yet; one that changed lately may
    // still be written.
    if (std::time(nullptr) - info.st_mtime < minimumAgeSeconds) continue;
    // O_NOFOLLOW, together with the inode and device check below, makes sure only the very file
    // that lstat examined is removed; a running download holds its lock, so LOCK_NB fails and its
    // file stays.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat opened {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        opened.st_ino == info.st_ino && opened.st_dev == info.st_dev) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

// ---------------------------------------------------------------------------
// The transfer

MapTransferResult runMapTransfer(const MapDownloadSettings& settings, const std::string& query,
                                 const std::filesystem::path& destination,
                                 MapTransferControl& control) {
  // The limit and time-out are copied into the result for the failure texts.
  MapTransferResult result;
  result.limit = settings.maxAnswerBytes;
  result.timeoutSeconds = settings.timeoutSeconds;
  // Declared before part, so it is destroyed after it: the watcher is woken on every return,
  // thrown exceptions included, and only after the temporary file is gone.
  struct WakeAtEnd {
    MapTransferControl& control;
    ~WakeAtEnd() { control.wakeNow(); }
  } wakeAtEnd{control};

  MapPartFile::removeLeftovers(destination);
  MapPartFile part(destination);
  if (!part.open()) {
    result.outcome = MapTransferOutcome::CannotCreate;
    result.systemMessage = destination.string();
    return result;
  }
  CurlHandle curl(curl_easy_init());
  if (!curl) {
    result.outcome = MapTransferOutcome::InitFailed;
    return result;
  }
  // CURLOPT_POSTFIELDS does not copy the body, so body must live until the transfer ends; it stays
  // in scope to the end of the function.
  const std::optional<std::string> body = overpassRequestBody(curl.get(), query);
  if (!body) {
    result.outcome = MapTransferOutcome::PrepareFailed;
    return result;
  }

  MapAnswerScanner scanner;
  DownloadedMapOutput output{part.stream(), settings.maxAnswerBytes};
  output.scanner = &scanner;
  output.control = &control;
  CURL* handle = curl.get();
  AnswerHeaders headers;
  headers.handle = handle;
  headers.control = &control;
  curl_easy_setopt(handle, CURLOPT_URL, settings.url.c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  // A moved interpreter must still get the query: without this libcurl
  // turns the POST into a bodiless GET after 301 and 302.
  curl_easy_setopt(handle, CURLOPT_POSTREDIR,
                   static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Only web addresses, also after redirects: the endpoint is a setting.
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS,
                   static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  // An empty string lets libcurl offer every encoding it supports and decode the answer, so the
  // write callback gets decoded bytes while Content-Length gives the encoded size.
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  // Needed for using libcurl on a worker thread: its time-outs must not rely on signals.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
  // A cancel while the server's name is being looked up must not wait for
  // the name server: libcurl leaves its resolver thread to end on its own
  // instead of joining it.
  curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
#endif
  // Only the connect has a libcurl time-out; waiting for the answer is bounded by the silence loop
  // below.
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &readHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &headers);
  // Without this libcurl never calls transferProgress.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &transferProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &control);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &MapDownload::writeDownloadedMap);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &output);

  CurlMulti multiHandle(curl_multi_init());
  if (!multiHandle) {
    result.outcome = MapTransferOutcome::InitFailed;
    return result;
  }
  CURLM* multi = multiHandle.get();
  CURLcode code = CURLE_OK;
  bool done = false;
  {
    // The inner block ends before multiHandle.reset(), so the easy handle is removed and the
    // control detached before the multi handle is cleaned up.
    MultiMember member(multi, handle);
    if (!member.added()) {
      result.outcome = MapTransferOutcome::InitFailed;
      return result;
    }
    ControlAttachment attachment(control, multi);
    // The time-out is for a silent server: waiting for the answer to begin
    // and any pause in it. A long map that keeps arriving is not cut off;
    // the user sees it grow and may cancel it.
    using Clock = std::chrono::steady_clock;
    // At least one second, so a time-out of 0 or less still waits before giving up.
    const auto silenceLimit = std::chrono::seconds(std::max(1L, settings.timeoutSeconds));
    auto lastArrival = Clock::now();
    curl_off_t arrived = 0;
    int running = 1;
    while (!control.cancelled()) {
      // A multi error breaks out with done still false, which is later reported as TransferFailed
      // with CURLE_FAILED_INIT.
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
          code = message->data.result;
          done = true;
        }
      }
      // Ending with running at 0 but no DONE message also leaves done false.
      if (done || running == 0) break;
      const auto now = Clock::now();
      const curl_off_t arrivedNow = arrivedBytes(handle);
      if (arrivedNow != arrived) {
        arrived = arrivedNow;
        lastArrival = now;
      }
      const auto silence = now - lastArrival;
      if (silence >= silenceLimit) {
        code = CURLE_OPERATION_TIMEDOUT;
        done = true;
        break;
      }
      // Sleeps until the silence limit at the latest: with 60 s allowed and 59.4 s silent, left is
      // 600 ms; ceil keeps the poll from waking just before the limit and going round once more.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(silenceLimit - silence).count();
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(kPollMs, left)),
                      nullptr);
    }
  }
  multiHandle.reset();
  // Errors caught in the callbacks are thrown here, outside libcurl; part's destructor then
  // removes the temporary file.
  if (headers.error) std::rethrow_exception(headers.error);
  if (output.error) std::rethrow_exception(output.error);

  // Read before curl.reset(), since the easy handle is needed for it.
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  curl.reset();
  const bool closed = part.close();
  result.httpStatus = status;
  result.httpStatusText = headers.statusText;
  result.curlCode = static_cast<int>(code);
  result.bytes = output.written;

  auto fail = [&](MapTransferOutcome outcome) {
    part.discard();
    result.outcome = outcome;
    return result;
  };
  // Checked first, so a cancelled transfer is never reported as an error, whatever libcurl
  // returned.
  if (control.cancelled()) return fail(MapTransferOutcome::Cancelled);
  if (!done) {
    result.curlCode = CURLE_FAILED_INIT;
    return fail(MapTransferOutcome::TransferFailed);
  }
  // A write callback that returns 0 makes libcurl report a write error; checking the callback's
  // own flags first gives the real reason.
  if (output.overLimit) return fail(MapTransferOutcome::TooLarge);
  // A close failure counts only when the transfer itself succeeded; otherwise the transfer's error
  // is the more useful reason.
  if (output.streamFailed || (!closed && code == CURLE_OK)) {
    const int error = output.streamFailed ? output.streamErrno : part.closeErrno();
    // An errno of 0 would give no message, so EIO stands in.
    result.systemMessage = std::generic_category().message(error != 0 ? error : EIO);
    return fail(MapTransferOutcome::WriteFailed);
  }
  // Status 0 means no HTTP answer was read; that case falls through to the libcurl code below.
  if (status != 0 && status != 200) {
    if (status == 429) return fail(MapTransferOutcome::ServerBusy);
    if (status == 504) return fail(MapTransferOutcome::ServerTimedOut);
    return fail(MapTransferOutcome::HttpStatus);
  }
  if (scanner.remarkFound()) {
    result.remark = scanner.remarkText();
    return fail(MapTransferOutcome::Remark);
  }
  switch (code) {
    case CURLE_OK:
      break;
    case CURLE_OPERATION_TIMEDOUT:
      return fail(MapTransferOutcome::TimedOut);
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return fail(MapTransferOutcome::Unreachable);
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return fail(MapTransferOutcome::CutOff);
    default:
      return fail(MapTransferOutcome::TransferFailed);
  }
  // A transfer that succeeded yet left no status of 200 is still refused.
  if (status != 200) return fail(MapTransferOutcome::HttpStatus);
  if (!scanner.startsLikeAMap()) return fail(MapTransferOutcome::NotAMap);
  // Without "</osm>" at the end the map is incomplete, whatever libcurl reported.
  if (!scanner.endsWithOsmClose()) return fail(MapTransferOutcome::CutOff);

  std::error_code renameError;
  // Not passed through fail: moveTo already discarded the temporary file when the rename failed.
  if (!part.moveTo(renameError)) {
    result.outcome = MapTransferOutcome::SaveFailed;
    result.systemMessage = renameError.message();
    return result;
  }
  result.outcome = MapTransferOutcome::Stored;
  return result;
}

// Empty for Stored and Cancelled, for which there is nothing to report.
std::string mapTransferFailureText(const MapTransferResult& result) {
  switch (result.outcome) {
    case MapTransferOutcome::Stored:
    case MapTransferOutcome::Cancelled:
      return std::string();
    case MapTransferOutcome::CannotCreate:
      return _("The file could not be created:\n") + result.systemMessage;
    case MapTransferOutcome::InitFailed:
      return _("The OSM download could not be initialized.");
    case MapTransferOutcome::PrepareFailed:
      return _("The OSM download could not be prepared.");
    case MapTransferOutcome::ServerBusy:
      return _("The map server is busy (HTTP 429). Please try again in a minute.");
    case MapTransferOutcome::ServerTimedOut:
      return _("The map server timed out (HTTP 504) before the map was ready. Please try again "
               "later.");
    case MapTransferOutcome::HttpStatus: {
      std::string status = std::to_string(result.httpStatus);
      if (!result.httpStatusText.empty()) status += " " + result.httpStatusText;
      return fillIn(_("The map server answered HTTP %1 instead of the map."), status);
    }
    case MapTransferOutcome::Remark:
      return fillIn(_("The map server reported an error: \"%1\""), result.remark);
    case MapTransferOutcome::NotAMap:
      return _("The map server's answer is not an OpenStreetMap map.");
    case MapTransferOutcome::CutOff:
      return _("The map arrived cut off: the answer ended before the end of the map.");
    case MapTransferOutcome::TooLarge:
      // A limit of 512 MiB, 536870912 bytes, reads "512 MiB"; 1000000 is no whole number of MiB
      // and reads "1000000 bytes".
      return fillIn(_("The map is too large: the answer went beyond %1."),
                    result.limit % (1024 * 1024) == 0
                        ? std::to_string(result.limit / (1024 * 1024)) + " MiB"
                        : std::to_string(result.limit) + " bytes");
    case MapTransferOutcome::TimedOut:
      return fillIn(_("The map server did not answer in time (time-out %1 s)."),
                    std::to_string(result.timeoutSeconds));
    case MapTransferOutcome::Unreachable:
      return _("The map server could not be reached. Please check the network connection.");
    case MapTransferOutcome::WriteFailed:
      return _("The map could not be written to disk: ") + result.systemMessage;
    case MapTransferOutcome::TransferFailed:
      return _("Download failed: ") +
             std::string(curl_easy_strerror(static_cast<CURLcode>(result.curlCode)));
    case MapTransferOutcome::SaveFailed:
      return _("The downloaded map could not be saved: ") + result.systemMessage;
    case MapTransferOutcome::Failed:
      return _("The map download stopped on an error: ") + result.systemMessage;
  }
  return std::string();
}

// Decimal units: 999999 bytes show as "999 kB" and 1234567 as "1.2 MB".
std::string mapDownloadProgressText(const std::string& gpxName, std::uint64_t received,
                                    std::int64_t total) {
  char amount[32];
  if (received < 1000000) {
    std::snprintf(amount, sizeof amount, "%llu kB",
                  static_cast<unsigned long long>(received / 1000));
  } else {
    std::snprintf(amount, sizeof amount, "%.1f MB", static_cast<double>(received) / 1e6);
  }
  std::string text = fillIn(_("Downloading the map for %1: "), gpxName) + amount;
  if (total > 0) {
    // Held to 100, so an answer that outgrows its announced total still shows 100 %; a total of 0
    // or less, meaning unknown, shows no percentage.
    const std::uint64_t percent =
        std::min<std::uint64_t>(100, received * 100 / static_cast<std::uint64_t>(total));
    text += " (" + std::to_string(percent) + " %)";
  }
  return text + "  |  " + _("Escape cancels the download");
}
