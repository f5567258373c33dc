// GuiDialog: a window shown modally in an application window of its own
// that ends with accept or cancel.
//
// Closing (the base onAccept and onCancel, and the end of every override):
// only while this dialog is the engine's modal window, the modal state
// ends, the dialog raises GUI_CMD_MODAL_CLOSED with GUI_ID_MODAL_OK or
// GUI_ID_MODAL_CANCEL, and the engine's text input returns to the editable
// that had it before. The application reacts to the command by destroying
// the dialog's window.
#pragma once

#include "GuiWindow.h"

class GuiDialog : public GuiWindow {
 public:
  using GuiWindow::GuiWindow;

  virtual void onAccept();
  virtual void onCancel();
  virtual void onCommand(GuiEvent& event);

  // The result id a cancelled dialog closes with (GUI_CMD_MODAL_CLOSED's
  // source id): 2, kept from the toolkit's first version. Listeners ask the
  // dialog whether it was accepted rather than read this id.
  static constexpr int kCancelledResult = 2;

 protected:
  void closeModal(int result);
};
