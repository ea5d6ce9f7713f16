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
    QTest::newRow("batches go in on top") << QStringList{"two\r\none\r\n", "four\r\nthree\r\n", "five\r\n"}
                                          << "five\nfour\nthree\ntwo\none\n";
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
