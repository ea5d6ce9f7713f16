#include "ui/main/DocumentBuilder.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <system_error>

#include "ui/common/QtText.h"

namespace veltrane::ui {

DocumentBuilder::DocumentBuilder(const QFont& font, const QTextOption& option)
    : font_(font), option_(option), receiver_(QThread::currentThread()) {
  try {
    thread_ = std::thread([this] { Build(); });
  } catch (const std::system_error&) {
    // No thread to be had (a limit on threads or on the address space).
  }
}

DocumentBuilder::~DocumentBuilder() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      end_ = End::Drop;
    }
    changed_.notify_one();
    thread_.join();
  }
  delete finished_;  // only when Finish was never called
}

void DocumentBuilder::Add(std::string lines) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(lines));
  }
  changed_.notify_one();
}

std::unique_ptr<QTextDocument> DocumentBuilder::Finish() {
  if (!thread_.joinable()) return nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    end_ = End::HandOver;
  }
  changed_.notify_one();
  thread_.join();
  std::unique_ptr<QTextDocument> document(finished_);
  finished_ = nullptr;
  if (document != nullptr && !laidOutOnBuilder_)
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));  // no lines came
  return document;
}

void DocumentBuilder::Build() noexcept {
  std::unique_ptr<QTextDocument> document;
  bool failed = false;
  try {
    document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font_);
    document->setDefaultTextOption(option_);
  } catch (...) {
    failed = true;  // no memory: Finish gives nothing
  }
  bool laidOut = false;  // the document has its plain-text layout
  std::vector<std::string> batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !pending_.empty() || end_ != End::None; });
    if (end_ == End::Drop || pending_.empty()) break;
    batch.swap(pending_);
    lock.unlock();
    try {
      for (const std::string& lines : batch) {
        if (failed) break;
        const int before = document->blockCount();
        // Nothing is measured here: text measured on this thread would keep
        // its font engines, which go with the thread. In an edit block the
        // cursor leaves its place unmeasured; whole lines never change one
        // block alone, which the layout would measure; and the layout comes
        // after the first lines, as it measures the only block of a
        // document of one. It then follows every insertion here instead of
        // going over the whole text on the window's thread.
        QTextCursor cursor(document.get());
        cursor.beginEditBlock();
        cursor.insertText(ToQt(lines));
        cursor.endEditBlock();
        if (!laidOut) {
          document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
          laidOut = true;
        }
        // The new blocks' text layouts made here: the box's layout pass
        // when the document is put in place would otherwise make every one
        // on the window's thread.
        QTextBlock block = document->begin();
        for (int i = document->blockCount() - before; i >= 0 && block.isValid(); --i, block = block.next())
          block.layout();
      }
    } catch (...) {
      failed = true;
    }
    batch.clear();
    lock.lock();
  }
  const bool handOver = end_ == End::HandOver && !failed;
  lock.unlock();
  if (handOver) {
    laidOutOnBuilder_ = laidOut;
    document->moveToThread(receiver_);
    finished_ = document.release();  // read by Finish after the join
  }
  // A document not handed over is deleted here, on the thread it lives in.
}

}  // namespace veltrane::ui
