#pragma once
// A catalogue's message (core/MessageCatalogue.h) as the QString a widget
// shows: the one way Qt code takes a text that a user reads.
#include <QString>

#include "core/MessageCatalogue.h"

// The text of a message without placeholders ("OK", "Cancelar").
template <class TId>
QString QtText(TId id) {
    const std::string_view text = TextOf(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A message with its placeholders filled, in order, by values.
template <auto Id, class... TValues>
QString QtMessage(const TValues&... values) {
    return QString::fromStdString(Message<Id>(values...));
}
