#pragma once
// "Manifestar…" in the context menu of the screen's grid: the recipient's
// event for the notes the user chose (the current one, or every one after
// Ctrl+A) sent to the tax authority through the server, and the list loaded
// again to show their new statuses. It is attached once the screen exists,
// by the module, and not by one of the screen's handlers, so the screen's
// layout and handlers stay as they are.
//
// The flow, each step able to stop it with nothing sent:
// 1. the choice of the event among the four, each with what it means, over
//    the chosen notes, the nearest legal limit first (TManifestationLimits);
//    "Operação não Realizada" asks for its justification, whose characters
//    are counted as they are typed;
// 2. a justification of the wrong length is refused, saying so, and the
//    choice comes again with what was typed;
// 3. the operator authorises, as for the conclusion (Autoriza);
// 4. SetManifestacao under the progress window;
// 5. the result: every note registered, or each refused one with the
//    authority's text;
// 6. the list is loaded again as leaving the filter panel loads it.
class TfrmPendencia;

void AttachManifestation(TfrmPendencia& screen);
