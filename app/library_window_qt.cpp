/*
 * Builds the modeless Qt Library dialog and connects its buttons and fields to the Qt-free
 * functions of library_panel. The store is opened on first need from the location field and cached
 * together with the text it was opened for; each failed operation drops it, so the next action
 * opens it again. Every search refills the list through fill, and the names kept in the items'
 * data drive "Add to document". Readings reach the window through reading_closed and
 * after_reading, which asks the follower for a sample and lists its nearest standards without a
 * message box.
 */
#include "app/library_window_qt.h"

#include "app/library_panel.h"
#include "app/ui_text_qt.h"
#include "app/utf16_text_qt.h"

#include "base/encoding.h"
#include "base/host_services.h"
#include "base/text_catalogue.h"
#include "collections/document.h"
#include "library/library_store.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The explicit length converts the whole string, including any NUL bytes inside it, without
// relying on a terminator.
QString qs(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// ColumnCount comes last, so it equals the number of columns; ColDeltaE to ColB are contiguous,
// which the width and alignment loops rely on.
enum Column { ColName, ColDeltaE, ColL, ColA, ColB, ColSource, ColumnCount };

} // namespace

LibraryWindow::LibraryWindow(QWidget* parent, Document& doc, std::function<void()> document_changed)
    : QDialog(parent), doc_(doc), document_changed_(std::move(document_changed))
{
    setObjectName("LibraryWindow");
    setWindowTitle(ui_text("LibraryTitle"));
    setModal(false);

    // The field starts with the default location's target; nothing is opened until an operation
    // needs the store.
    location_ = new QLineEdit(qs(library_location_default().target));
    location_->setObjectName("location");
    auto* open = new QPushButton(ui_text("LibraryOpen"));
    open->setObjectName("openButton");
    // The Open button and Enter in the field both go through open_location, which always opens the
    // store again.
    connect(open, &QPushButton::clicked, this, [this] { open_location(); });
    connect(location_, &QLineEdit::returnPressed, this, [this] { open_location(); });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(ui_text("LibraryLocation")));
    top->addWidget(location_, 1);
    top->addWidget(open);

    name_ = new QLineEdit;
    name_->setObjectName("name");
    auto* by_name = new QPushButton(ui_text("LibrarySearchName"));
    by_name->setObjectName("searchButton");
    connect(by_name, &QPushButton::clicked, this, [this] { search_name(); });
    connect(name_, &QLineEdit::returnPressed, this, [this] { search_name(); });
    auto* nearest = new QPushButton(ui_text("LibraryNearest"));
    nearest->setObjectName("nearestButton");
    connect(nearest, &QPushButton::clicked, this, [this] { search_nearest(); });
    auto* search = new QHBoxLayout;
    search->addWidget(name_, 1);
    search->addWidget(by_name);
    search->addWidget(nearest);

    list_ = new QTreeWidget;
    list_->setObjectName("standards");
    list_->setRootIsDecorated(false);
    // Extended selection lets several rows be added to the document in one action.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setColumnCount(ColumnCount);
    list_->setHeaderLabels({ui_text("LibraryColumnName"), QStringLiteral("dE00"), QStringLiteral("L*"),
                            QStringLiteral("a*"), QStringLiteral("b*"), ui_text("LibraryColumnSource")});
    // The source column takes the space left over; the name and number columns get fixed widths
    // below.
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(ColName, 200);
    for (int c = ColDeltaE; c <= ColB; ++c)
        list_->setColumnWidth(c, 70);
    // A double click adds the current selection, which includes the row clicked.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { add_to_document(); });

    auto* add = new QPushButton(ui_text("LibraryAdd"));
    add->setObjectName("addButton");
    connect(add, &QPushButton::clicked, this, [this] { add_to_document(); });
    auto* save = new QPushButton(ui_text("LibrarySave"));
    save->setObjectName("saveButton");
    connect(save, &QPushButton::clicked, this, [this] { save_to_library(); });
    status_ = new QLabel;
    status_->setObjectName("status");
    status_->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(add);
    bottom->addWidget(save);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(search);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
    resize(760, 460);
}

LibraryWindow::~LibraryWindow() = default;

// The status line always gets the message; only a failure that is not quiet also opens the modal
// box.
void LibraryWindow::fail(const std::string& message, bool quiet)
{
    status_->setText(qs(message));
    if (!quiet)
        host().message_box(message, text("LibraryTitle"), MessageIcon::Error, MessageButtons::Ok);
}

LibraryStore* LibraryWindow::store(bool quiet)
{
    // Trimmed, so spaces around the location do not count as a different location.
    const std::string typed = location_->text().trimmed().toStdString();
    // Same text as the cached store: it is reused without opening again.
    if (store_ && typed == store_text_)
        return store_.get();
    // The old store is dropped before parsing, so a location that fails leaves no store behind and
    // the next call tries again.
    store_.reset();
    const LibraryResult<LibraryLocation> location = library_location_parse(typed);
    if (!location.ok()) {
        fail(location.status.message, quiet);
        return nullptr;
    }
    LibraryResult<std::unique_ptr<LibraryStore>> opened = LibraryStore::open(*location);
    if (!opened.ok()) {
        fail(opened.status.message, quiet);
        return nullptr;
    }
    store_ = std::move(*opened);
    store_text_ = typed;
    return store_.get();
}

void LibraryWindow::open_location()
{
    store_.reset();  // opened again, also when the text is the same (a server back up, a file replaced)
    // A successful open lists at once what the name field matches.
    if (store(false))
        search_name();
}

void LibraryWindow::fill(const std::vector<LibraryRow>& rows, bool by_colour)
{
    list_->clear();
    for (const LibraryRow& r : rows) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(ColName, qs(r.name));
        // The name is also kept as item data; add_to_document reads it from there, not from the
        // displayed text.
        item->setData(ColName, Qt::UserRole, qs(r.name));
        item->setText(ColDeltaE, qs(r.delta_e));
        item->setText(ColL, qs(r.L));
        item->setText(ColA, qs(r.a));
        item->setText(ColB, qs(r.b));
        item->setText(ColSource, qs(r.source));
        for (int c = ColDeltaE; c <= ColB; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The dE00 column is shown only after a search by colour, the only search whose rows carry a
    // distance.
    list_->setColumnHidden(ColDeltaE, !by_colour);
}

void LibraryWindow::search_name()
{
    LibraryStore* s = store(false);
    if (!s)
        return;
    // The typed name is passed as UTF-16, and the colours are worked out under the document's
    // current illuminant, observer and weighting.
    const LibraryResult<std::vector<LibraryRow>> rows =
        library_search_name(*s, to_u16string(name_->text()), library_document_condition(doc_));
    if (!rows.ok()) {
        store_.reset();  // a lost connection is made again by the next operation
        fail(rows.status.message, false);
        return;
    }
    fill(*rows, false);
    // The status reports how many rows were found.
    status_->setText(qs(text_filled("LibraryFound", {std::to_string(rows->size())})));
}

void LibraryWindow::show_nearest(const SpectrumRecord& sample, bool quiet)
{
    LibraryStore* s = store(quiet);
    if (!s)
        return;
    const LibraryResult<std::vector<LibraryRow>> rows =
        library_search_nearest(*s, sample, library_document_condition(doc_));
    if (!rows.ok()) {
        store_.reset();
        fail(rows.status.message, quiet);
        return;
    }
    fill(*rows, true);
    // The status names the measurement the spectrum belongs to, or the spectrum's own header when
    // it has no owner.
    const NodeHeader& owner = sample.header.owner ? sample.header.owner->header : sample.header;
    status_->setText(qs(text_filled("LibraryNearestFound", {utf16_to_utf8(name_view(owner.name)),
                                                            std::to_string(rows->size())})));
}

void LibraryWindow::after_reading()
{
    // isVisible serves as window_open; a hidden window still disarms the follower, so an old
    // reading is not searched when the window is shown later.
    if (const SpectrumRecord* s = follower_.take(doc_.collections(), isVisible()))
        show_nearest(*s, true);
}

void LibraryWindow::search_nearest()
{
    // The nearest search needs a current sample; without one the user is told in a box and the
    // store is not opened.
    const SpectrumRecord* sample = doc_.collections().current_sample();
    if (!sample) {
        fail(std::string(text("LibraryNoSample")), false);
        return;
    }
    show_nearest(*sample, false);
}

void LibraryWindow::add_to_document()
{
    std::vector<std::string> names;
    // Each selected row gives the name kept in its ColName data.
    for (const QTreeWidgetItem* item : list_->selectedItems())
        names.push_back(item->data(ColName, Qt::UserRole).toString().toStdString());
    // Nothing chosen: only the status line says so, and the store is not opened.
    if (names.empty()) {
        status_->setText(ui_text("LibraryNothingChosen"));
        return;
    }
    LibraryStore* s = store(false);
    if (!s)
        return;
    const LibraryResult<LibraryAddCounts> added = library_add_to_document(*s, doc_, names);
    if (!added.ok()) {
        store_.reset();
        fail(added.status.message, false);
        return;
    }
    status_->setText(qs(library_add_status(*added)));
    // The callback runs only when something was added, so adding only names already in the
    // document does not refresh the main window.
    if (added->added > 0 && document_changed_)
        document_changed_();
}

void LibraryWindow::save_to_library()
{
    LibraryStore* s = store(false);
    if (!s)
        return;
    const LibraryResult<LibrarySaveCounts> saved = library_save_document(*s, doc_);
    if (!saved.ok()) {
        store_.reset();
        fail(saved.status.message, false);
        return;
    }
    // The status reports how many standards were saved and how many were unchanged.
    status_->setText(qs(library_save_status(*saved)));
}
