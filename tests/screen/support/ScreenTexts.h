#pragma once
// The texts the screen shows, as the users read them; written here apart
// from the screen's message table so a slip in either shows.
namespace ScreenTexts {
inline constexpr const char* AberturaTela =
    "ATENÇÃO! Hoje é o dia de fechamento de manifestação de destinatário e ainda existem notas "
    "que precisam de conclusão!";
inline constexpr const char* BuscandoNotas = "Buscando notas pendentes de conclusão.";
inline constexpr const char* EmprDev = "Empresa deve ser informada.";
inline constexpr const char* IeDev = "Inscrição Estadual deve ser informada.";
inline constexpr const char* ManiConcluidas = "Manifestações concluídas.";
}  // namespace ScreenTexts
