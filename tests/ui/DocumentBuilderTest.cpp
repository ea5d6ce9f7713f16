// The report box's document built on a thread of its own: the lines in
// order, the document handed to the caller's thread with the layout the box
// needs, and nothing measured on the builder's thread, whose font engines go
// with it.
#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "Form1TestSupport.h"
#include "ui/main/DocumentBuilder.h"

using namespace veltrane;

class DocumentBuilderTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void handsOverTheLines_data() {
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one line") << QStringList{"one\r\n"} << "one\n";
    QTest::newRow("one batch") << QStringList{"two\r\none\r\n"} << "two\none\n";
    QTest::newRow("batches go in on top")
        << QStringList{"two\r\none\r\n", "four\r\nthree\r\n", "five\r\n"} << "five\nfour\nthree\ntwo\none\n";
    QTest::newRow("names of other scripts") << QStringList{"日本語\r\n", "Ünïcödé 😀\r\n"} << "Ünïcödé 😀\n日本語\n";
  }

  void handsOverTheLines() {
    QFETCH(QStringList, batches);
    QFETCH(QString, text);
    QFont font(QStringLiteral("Monospace"), 13);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    ui::DocumentBuilder builder(font, option);
    QVERIFY(builder.Started());
    for (const QString& batch : batches) builder.Add(batch.toStdString());
    const std::unique_ptr<QTextDocument> document = builder.Finish();
    QVERIFY(document != nullptr);
    QCOMPARE(document->toPlainText(), text);
    QCOMPARE(document->thread(), QThread::currentThread());
    QVERIFY(qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout()) != nullptr);
    QCOMPARE(document->defaultFont(), font);
    QCOMPARE(document->defaultTextOption().wrapMode(), QTextOption::NoWrap);
    QVERIFY(!document->isUndoAvailable());
    // (A document of no lines gets its layout here, which measures it here.)
    for (QTextBlock block = document->begin(); block.isValid() && !batches.isEmpty(); block = block.next())
      QVERIFY2(block.layout()->lineCount() == 0, qPrintable("measured on the builder: " + block.text()));
    QVERIFY(builder.Finish() == nullptr);  // once only
  }

  void noThreadToBeHad() {
#if defined(_WIN32)
    QSKIP("no address-space limit on Windows");
#elif defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer needs address space of its own under the limit");
#else
    // An address space that leaves no room for another thread's stack.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    QVERIFY(pages > 0);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{4} << 20);
    QCOMPARE(setrlimit(RLIMIT_AS, &tight), 0);
    // Threads held until no more can start: stacks of threads that ended
    // are kept for new ones.
    std::mutex hold;
    std::unique_lock<std::mutex> holding(hold);
    std::vector<std::thread> held;
    bool noMoreThreads = false;
    while (!noMoreThreads && held.size() < 256) {
      try {
        held.emplace_back([&hold] { std::lock_guard<std::mutex> wait(hold); });
      } catch (const std::system_error&) {
        noMoreThreads = true;
      }
    }
    bool started = true;
    std::unique_ptr<QTextDocument> document;
    if (noMoreThreads) {
      ui::DocumentBuilder builder{QFont(), QTextOption()};
      started = builder.Started();
      builder.Add("line\r\n");
      document = builder.Finish();
    }
    setrlimit(RLIMIT_AS, &saved);
    holding.unlock();
    for (std::thread& thread : held) thread.join();
    if (!noMoreThreads) QSKIP("256 threads started within 4 MB more address space");
    QVERIFY(!started);
    QVERIFY(document == nullptr);
#endif
  }

  void droppedWhileBuilding() {
    // The document goes with the builder, on the builder's thread.
    ui::DocumentBuilder builder{QFont(), QTextOption()};
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "line " + std::to_string(i) + "\r\n";
    builder.Add(lines);
    builder.Add(lines);
  }
};

QTEST_MAIN(DocumentBuilderTest)
#include "DocumentBuilderTest.moc"
