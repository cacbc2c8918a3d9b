/*
 * Gives each store error text an enumerator and a Portuguese template whose numbered slots, {1}
 * onwards, are filled with the details of the case. The enumerator's type alone leads to the
 * table, through the Catalogue overload at the end. Some templates are whole sentences; others,
 * such as the SQLite reasons, are lower-case fragments without a full stop, worded to stand inside
 * a longer one. Slot numbers belong to their own template, so the same kind of detail may have
 * another number in a neighbouring text.
 */
#pragma once
// The store's message catalogue (core/MessageCatalogue.h): what its errors
// say of the database, and SQLite's reasons (its result codes) in
// Portuguese. Whatever the database itself says that has no entry here
// (a PostgreSQL server's message) is kept as it comes, after our sentence.
#include "core/MessageCatalogue.h"

namespace server {

enum class TStoreText {
    OpenFailed,
    DatabaseFailed,
    SchemaNewer,
    // Its last slot, {4}, has no full stop after it, so the text put there ends the sentence.
    MigrationFailed,
    SqliteCannotOpen,
    SqliteBusy,
    SqliteLocked,
    SqliteReadOnly,
    SqliteFull,
    SqliteCorrupt,
    SqliteNotADatabase,
    SqliteIoError,
    SqlitePermission,
    SqliteNoMemory,
    SqliteConstraint,
    SqliteOther,
    MalformedDate,
    IssueDateOutOfRange,
    // The slots differ from IssueDateOutOfRange: there the date is {2} and the note {3}, here the
    // note is {2} and the date {5}, after company and IE.
    IssueDateMalformed,
    ReplicationSynchronous,
    // The empty synchronous_standby_names is written into the text, so synchronous_commit is {2}
    // and the standbys {3}, one less than in ReplicationSynchronous.
    ReplicationAsynchronous,
    ReplicationNoStandby,
    ReplicationStandbyHidden,
    ReplicationUnknown,
};

// A new text needs its enumerator and its row at the same position in both lists.
inline constexpr TMessage<TStoreText> kStoreTexts[] = {
    {TStoreText::OpenFailed, "Não foi possível abrir o banco de dados {1}: {2}."},
    {TStoreText::DatabaseFailed, "Banco de dados {1}: {2} ({3})."},
    {TStoreText::SchemaNewer,
     "O banco de dados {1} está na versão {2} do esquema, mais nova que a {3} que este programa conhece; "
     "atualize o programa antes de usá-lo."},
    {TStoreText::MigrationFailed, "A migração {1} do esquema ({2}) falhou e o banco de dados fica na versão {3}: {4}"},
    {TStoreText::SqliteCannotOpen, "o arquivo não pode ser aberto ({1})"},
    {TStoreText::SqliteBusy, "o banco de dados está ocupado por outro processo há tempo demais"},
    {TStoreText::SqliteLocked, "uma tabela está travada por outra operação"},
    {TStoreText::SqliteReadOnly, "o banco de dados só pode ser lido, não gravado (veja o dono e o modo do arquivo)"},
    {TStoreText::SqliteFull, "não há espaço no disco"},
    {TStoreText::SqliteCorrupt, "o arquivo está danificado; restaure a última cópia de segurança"},
    {TStoreText::SqliteNotADatabase, "o arquivo não é um banco de dados"},
    {TStoreText::SqliteIoError, "erro de leitura ou gravação no disco ({1})"},
    {TStoreText::SqlitePermission, "permissão negada"},
    {TStoreText::SqliteNoMemory, "não há memória suficiente"},
    {TStoreText::SqliteConstraint, "uma regra do banco de dados foi violada ({1})"},
    {TStoreText::SqliteOther, "{1} (código {2} do SQLite)"},
    {TStoreText::MalformedDate,
     "O banco de dados {1} guarda a data malformada {2}; restaure a última cópia de segurança."},
    {TStoreText::IssueDateOutOfRange,
     "O banco de dados {1} guarda a data de emissão {2} da nota {3}, fora de 0001-01-01 00:00:00 a 9999-12-31 "
     "23:59:59; restaure a última cópia de segurança."},
    {TStoreText::IssueDateMalformed,
     "Banco de dados {1}: a nota {2} da empresa {3}, IE {4}, tem a data de emissão {5}, que não é uma data e hora "
     "AAAA-MM-DD HH:MM:SS."},
    {TStoreText::ReplicationSynchronous,
     "PostgreSQL primário {1}: replicação síncrona (synchronous_standby_names = '{2}', synchronous_commit = {3}); "
     "standbys: {4}"},
    {TStoreText::ReplicationAsynchronous,
     "PostgreSQL primário {1}: sem replicação síncrona (synchronous_standby_names = '', synchronous_commit = {2}): "
     "uma gravação confirmada pode se perder se o primário se perder; standbys: {3}"},
    {TStoreText::ReplicationNoStandby, "nenhum conectado"},
    {TStoreText::ReplicationStandbyHidden, "um standby (detalhes só para quem tem pg_read_all_stats)"},
    {TStoreText::ReplicationUnknown, "PostgreSQL {1}: não foi possível ler a replicação do primário: {2}"},
};
static_assert(InIdOrder(kStoreTexts));

// The parameter is unnamed because only its type matters, for choosing the overload; the array
// comes back by reference and so keeps its length.
constexpr const auto& Catalogue(TStoreText) { return kStoreTexts; }

}  // namespace server
