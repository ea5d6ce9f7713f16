#pragma once
// A report box's document built on a thread of its own while a quick run
// goes: QTextDocument takes about 2.8 us to take in a line as a block, as
// long as the rest of a small pair's work on the window's thread.
//
// The builder thread creates the document and its plain-text layout, so
// both belong to that thread while it fills them, and no other thread
// touches them then. Nothing is measured or drawn there: font engines
// belong to a thread. Lines are handed over as bytes, newest first, and go
// in above those handed over before. Finish waits until every line is in;
// the builder then gives the document to the thread that called Finish
// (moveToThread on its own thread, the only one that may push it away).
#include <QFont>
#include <QTextOption>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QTextDocument;
class QThread;

namespace veltrane::ui {

class DocumentBuilder {
 public:
  // Starts the builder of a document with this default font and text
  // option; Started() is false when no thread could be had.
  DocumentBuilder(const QFont& font, const QTextOption& option);
  // Stops the builder; a document not handed over is deleted on its thread.
  ~DocumentBuilder();
  DocumentBuilder(const DocumentBuilder&) = delete;
  DocumentBuilder& operator=(const DocumentBuilder&) = delete;

  bool Started() const { return thread_.joinable(); }
  // Lines, each + CR LF, newest first, to go in above those added before.
  void Add(std::string lines);
  // Waits until every line added is in the document and hands it over,
  // owned by the caller and living in the caller's thread; null when the
  // builder failed (no memory) or never started. Once only.
  std::unique_ptr<QTextDocument> Finish();

 private:
  enum class End { None, HandOver, Drop };
  void Build() noexcept;

  const QFont font_;
  const QTextOption option_;
  QThread* const receiver_;  // the thread Finish hands the document to

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> pending_;  // oldest first
  End end_ = End::None;
  QTextDocument* finished_ = nullptr;  // handed over by the builder
  bool laidOutOnBuilder_ = false;      // finished_ has its layout
  std::thread thread_;
};

}  // namespace veltrane::ui
