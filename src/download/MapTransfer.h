// One map transfer: the query is posted to the Overpass interpreter, the
// answer is written to a temporary file of its own beside the destination
// ("<destination>.XXXXXX.part", see MapPartFile) while it arrives, checked on
// the way (no error remark anywhere, the document ends with </osm>) and
// renamed onto the destination only when it is a complete map. Any other
// end removes the temporary file and leaves an existing destination as it
// was. Two downloads of the same map (two windows opening one track) thereby
// never write into each other's file.
//
// The transfer runs on whatever thread calls runMapTransfer (the engine
// uses a worker thread, see MapDownloadJob). Another thread follows it and
// stops it through MapTransferControl: cancel() ends the transfer at once,
// also while the server is silent or its name is still being looked up.
//
// The time-out is for a silent server: nothing arrived for that long since
// the request went out or since the last bytes. The transfer's own loop
// checks it, so that it ends when it says.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>

#include "MapDownload.h"

typedef void CURLM;

// Shared by the thread that runs the transfer and the one that watches it.
class MapTransferControl {
 public:
  // `wake` is called on the transfer's thread whenever the progress moved
  // (at most about ten times a second) and once when the transfer ends; it
  // must be safe to call from any thread.
  explicit MapTransferControl(std::function<void()> wake = nullptr) : mWake(std::move(wake)) {}
  MapTransferControl(const MapTransferControl&) = delete;
  MapTransferControl& operator=(const MapTransferControl&) = delete;

  // Asks the transfer to stop; returns at once, from any thread. After it
  // `wake` is not called any more (a wake under way has ended).
  void cancel();
  bool cancelled() const { return mCancelled.load(); }

  // Bytes of the answer received so far, and its announced size (-1 while
  // unknown).
  std::uint64_t received() const { return mReceived.load(); }
  std::int64_t total() const { return mTotal.load(); }

  // --- For the transfer's own thread --------------------------------------
  void attach(CURLM* multi);
  void detach();
  void setTotal(std::int64_t total) { mTotal.store(total); }
  // Counts received bytes and wakes the watcher when it is time to (what
  // the wake throws is thrown on).
  void addReceived(std::uint64_t bytes);
  // Wakes the watcher unless it cancelled; never throws.
  void wakeNow() noexcept;

 private:
  void wakeUnlessCancelled();

  std::function<void()> mWake;
  std::mutex mWakeLock;  // held while `mWake` runs
  std::atomic<bool> mCancelled{false};
  std::atomic<std::uint64_t> mReceived{0};
  std::atomic<std::int64_t> mTotal{-1};
  std::atomic<std::uint32_t> mLastWake{0};
  std::mutex mMultiLock;  // guards mMulti against a cancel while it goes away
  CURLM* mMulti = nullptr;
};

// Looks through the answer while it is written: for an Overpass error
// remark (and its text), and for what the document ends with.
class MapAnswerScanner {
 public:
  void feed(const char* data, size_t size);

  bool remarkFound() const { return mRemarkState != RemarkState::None; }
  // True once the remark's text is complete (or long enough to show).
  bool remarkComplete() const { return mRemarkState == RemarkState::Complete; }
  // The remark's text, white space collapsed, at most kMaxRemarkText
  // characters (longer ones end with "…").
  std::string remarkText() const;
  // The last bytes ignoring trailing white space are "</osm>".
  bool endsWithOsmClose() const;
  // "<osm" appears within the first kHeadBytes.
  bool startsLikeAMap() const;

  static constexpr size_t kHeadBytes = 4096;

  static constexpr size_t kMaxRemarkText = 160;

 private:
  enum class RemarkState { None, InTag, Text, Complete };
  RemarkState mRemarkState = RemarkState::None;
  std::string mCarry;        // the last bytes of the previous piece
  std::string mRemark;       // raw remark text so far
  std::string mLastContent;  // up to 6 bytes ending at the last non-blank byte
  std::string mRecent;       // the last 6 bytes
  std::string mHead;         // the first kHeadBytes
};

enum class MapTransferOutcome {
  Stored,          // the map is at the destination
  Cancelled,       // cancel() stopped it
  CannotCreate,    // the temporary file could not be created
  InitFailed,      // no libcurl handle
  PrepareFailed,   // the query could not be encoded
  ServerBusy,      // HTTP 429
  ServerTimedOut,  // HTTP 504
  HttpStatus,      // another status than 200
  Remark,          // the server reported an error inside the answer
  NotAMap,         // a 200 answer that is no OpenStreetMap document
  CutOff,          // the answer ended before the end of the map
  TooLarge,        // beyond the size limit
  TimedOut,        // the server stayed silent for the time-out
  Unreachable,     // no connection to the server
  WriteFailed,     // the disk would not take the answer
  TransferFailed,  // another transfer error
  SaveFailed,      // the finished map could not be renamed into place
  Failed,          // the transfer's thread met an error of its own (out of memory)
};

struct MapTransferResult {
  MapTransferOutcome outcome = MapTransferOutcome::TransferFailed;
  long httpStatus = 0;
  std::string httpStatusText;  // the server's words for the status, if any
  int curlCode = 0;
  std::string remark;          // the remark's text
  std::string systemMessage;   // for disk and rename failures, and Failed's error
  std::uint64_t bytes = 0;
  std::uint64_t limit = 0;
  long timeoutSeconds = 0;

  bool stored() const { return outcome == MapTransferOutcome::Stored; }
};

// The temporary file of a download into `destination`: a new file with a
// name of its own beside it, "<destination's name>.XXXXXX.part", created
// exclusively (never through a link, never another download's file) and
// removed again unless it was moved onto the destination. While it is
// open it is locked, so that a later download can tell a file left behind
// by an interrupted run from one that is being written.
class MapPartFile {
 public:
  explicit MapPartFile(std::filesystem::path destination);
  ~MapPartFile();
  MapPartFile(const MapPartFile&) = delete;
  MapPartFile& operator=(const MapPartFile&) = delete;

  // Creates the file; false with errno set when it cannot be created.
  bool open();
  // The stream into the file (buffered).
  std::ostream& stream() { return *mStream; }
  // Writes what is buffered and closes the file; false when that failed
  // (closeErrno() says why).
  bool close();
  int closeErrno() const { return mCloseErrno; }
  // Closes and removes the file.
  void discard();
  // Renames the file onto the destination; on failure the file is gone
  // and `error` says why.
  bool moveTo(std::error_code& error);

  const std::filesystem::path& path() const { return mPath; }

  // Removes what interrupted runs left beside `destination`: its temporary
  // files that nobody holds open and that did not change for
  // `minimumAgeSeconds`, and the name "<destination>.part" of earlier
  // versions. Links are removed, not followed; directories stay.
  static void removeLeftovers(const std::filesystem::path& destination,
                              long minimumAgeSeconds = kLeftoverAgeSeconds);
  // Whether `name` is the name of a temporary file for `destination`.
  static bool isPartFileName(const std::filesystem::path& destination, const std::string& name);

  static constexpr long kLeftoverAgeSeconds = 60;

 private:
  class Buffer;
  std::filesystem::path mDestination;
  std::filesystem::path mPath;
  int mFd = -1;
  std::unique_ptr<Buffer> mBuffer;
  std::unique_ptr<std::ostream> mStream;
  bool mCreated = false;
  int mCloseErrno = 0;
};

// Posts `query` and stores a complete answer at `destination`.
MapTransferResult runMapTransfer(const MapDownloadSettings& settings, const std::string& query,
                                 const std::filesystem::path& destination,
                                 MapTransferControl& control);

// The user's words for a failed transfer (empty for Stored and Cancelled).
std::string mapTransferFailureText(const MapTransferResult& result);

// The status line while a download runs: "Downloading the map for NAME:
// 3.4 MB" (below a megabyte in kB), a percentage when the size is known,
// and how to cancel.
std::string mapDownloadProgressText(const std::string& gpxName, std::uint64_t received,
                                    std::int64_t total);
