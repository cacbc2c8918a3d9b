/*
 * Builds a modal dialog from a choice request: the prompt, the optional list of items, a radio
 * button with a description per option, and a text field with a count below it. Each button's id
 * is the index of its option, and this links the checked button back to the request. Choosing an
 * option enables or disables the text field, typing refreshes the count, and OK stores the answer
 * before the dialog closes.
 */
#include "TQtChoiceDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "TQtDialogButtons.h"

namespace {

// Wide enough for an access key with its issuer's name beside it.
constexpr int MinimumWidth = 620;
// The widest the list grows to show its lines whole.
constexpr int MaximumListWidth = 1100;
// The list shows this many items before it scrolls.
constexpr int ListLines = 6;
// What an option's description sits in from its radio button's left edge.
constexpr int DescriptionIndent = 22;

QLabel* NewWrappedLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setWordWrap(true);
    return label;
}

// The list is for reading only: it takes neither selection nor focus, so the keyboard stays with
// the options and the text. Its width comes from the longest line and its height from the number
// of items.
QListWidget* NewItemList(const std::vector<std::string>& items, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName("choiceItems");
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setAlternatingRowColors(true);
    int widest = 0;
    for (const std::string& item : items) {
        list->addItem(QString::fromStdString(item));
        // An item may hold line breaks, so each of its lines is measured by itself; the whole text
        // as one line would come out too wide.
        for (const QString& line : list->item(list->count() - 1)->text().split('\n'))
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(line));
    }
    // Each line whole, unless it is wider than a dialog should grow: then
    // the list scrolls sideways, below its lines.
    const int lines = std::min<int>(ListLines, std::max<int>(1, static_cast<int>(items.size())));
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frame = 2 * list->frameWidth();
    // With a longest line of 400, a frame of 2 in all, a scroll bar of 16 and ten items, this is
    // 400 + 2 + 8 + 16 = 426. With six items or fewer nothing scrolls vertically and the 16 fall
    // away.
    const int wanted = widest + frame + 8 + (static_cast<int>(items.size()) > lines ? scrollBar : 0);
    // Keeps the dialog on the parent's screen: 1024 available pixels leave 944 for the list.
    // Without a parent the screen sets no limit.
    const int room = parent && parent->screen() ? parent->screen()->availableGeometry().width() - 80 : wanted;
    const int width = std::min({wanted, MaximumListWidth, room});
    list->setMinimumWidth(width);
    // Row 0 gives the height of a row, so there must be at least one item; the constructor makes
    // no list for empty Items. When the width was cut, the sideways scroll bar gets its own
    // height, or it would cover the last row.
    list->setFixedHeight(lines * list->sizeHintForRow(0) + frame + (wanted > width ? scrollBar : 0));
    return list;
}

}  // namespace

TQtChoiceDialog::TQtChoiceDialog(const TChoiceRequest& request, QWidget* parent)
    : QDialog(parent),
      request_(request),
      options_(new QButtonGroup(this)),
      text_(new QLineEdit(this)),
      count_(new QLabel(this)) {
    setWindowTitle(QString::fromStdString(request.Title));
    setWindowModality(Qt::ApplicationModal);
    setObjectName("choiceDialog");
    setMinimumWidth(MinimumWidth);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewWrappedLabel(request.Prompt, this));
    if (!request.Items.empty()) layout->addWidget(NewItemList(request.Items, this));
    for (std::size_t i = 0; i < request.Options.size(); ++i) {
        const TChoiceOption& option = request.Options[i];
        auto* button = new QRadioButton(QString::fromStdString(option.Caption), this);
        button->setObjectName("choiceOption" + QString::number(i));
        // The id must stay the index into Options: OptionChosen and Accept look the option up by
        // it.
        options_->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
        QLabel* description = NewWrappedLabel(option.Description, this);
        description->setContentsMargins(DescriptionIndent, 0, 0, 4);
        layout->addWidget(description);
    }
    // An InitialOption that matches no option gives no button, and the dialog opens with nothing
    // chosen.
    if (QAbstractButton* initial = options_->button(request.InitialOption)) initial->setChecked(true);

    auto* textLabel = new QLabel(QString::fromStdString(request.TextLabel), this);
    textLabel->setBuddy(text_);
    layout->addWidget(textLabel);
    text_->setObjectName("choiceText");
    // Set before the text, so that an initial text that is too long is cut as well. 0 leaves the
    // field's own limit in place.
    if (request.TextMaxChars > 0) text_->setMaxLength(static_cast<int>(request.TextMaxChars));
    text_->setText(QString::fromStdString(request.InitialText));
    layout->addWidget(text_);
    count_->setObjectName("choiceTextCount");
    layout->addWidget(count_);

    QDialogButtonBox* buttons = NewOkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TQtChoiceDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Changing the choice toggles two buttons, one off and one on; only the one switched on
    // matters.
    connect(options_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) OptionChosen();
    });
    connect(text_, &QLineEdit::textChanged, this, &TQtChoiceDialog::TextChanged);
    // The initial option and text were set before the signals were connected, so both handlers are
    // run once by hand to bring the field and the count in step.
    OptionChosen();
    TextChanged();
}

void TQtChoiceDialog::OptionChosen() {
    // -1 when no option is chosen; the text field is then disabled.
    const int chosen = options_->checkedId();
    const bool needsText = chosen >= 0 && request_.Options.at(static_cast<std::size_t>(chosen)).NeedsText;
    text_->setEnabled(needsText);
    count_->setEnabled(needsText);
}

// Characters, as the platform counts them: code points, not UTF-16 units.
void TQtChoiceDialog::TextChanged() {
    // A character outside the basic plane, such as an emoji, counts as 1 here, although the
    // QString holds it as 2 units. Without CountText the label stays empty.
    if (request_.CountText) count_->setText(QString::fromStdString(request_.CountText(text_->text().toUcs4().size())));
}

void TQtChoiceDialog::Accept() {
    const int chosen = options_->checkedId();
    // OK does nothing until an option is chosen, so an accepted dialog always has a valid option
    // index.
    if (chosen < 0) return;
    const bool needsText = request_.Options.at(static_cast<std::size_t>(chosen)).NeedsText;
    // Text typed for one option stays in the field after switching to another, so it is left out
    // here when the chosen option takes none. The answer is stored before accept() ends the
    // dialog.
    answer_ = TChoiceAnswer{chosen, needsText ? text_->text().toStdString() : std::string()};
    accept();
}
