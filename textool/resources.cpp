// The texture tool's resource script: menu 128 in Spanish with the
// accelerators it shows, tool bar 128, and the strings of its commands.
#include "textool/resources.h"

#include "textool/app.h"

// Each resource is registered by number: the menu, the accelerators and the tool bar all use
// kVtexResource, and so does the document template's string.
void RegisterVtexResources() {
  // Window title "Vtex", new-document name "Vtex", no filter, no extension,
  // the registered type and its name.
  mfc::RegisterString(kVtexResource, "Vtex\n\nVtex\n\n\nVtex.Document\nVtex Document");
  // The status bar's idle prompt, then the texts of its three key-state indicators.
  mfc::RegisterString(AFX_IDS_IDLEMESSAGE, "Preparado");
  mfc::RegisterString(ID_INDICATOR_CAPS, "MAY");
  mfc::RegisterString(ID_INDICATOR_NUM, "NUM");
  mfc::RegisterString(ID_INDICATOR_SCRL, "DES");

  // Each command's prompt for the status bar, then its tool tip.
  struct Prompt {
    UINT command;
    // The status-bar prompt, then after a newline the tool tip; a text without a newline, as for
    // the recent file, has no tool-tip part.
    const char* text;
  };
  static const Prompt kPrompts[] = {
      {ID_FILE_NEW, "Crea un documento nuevo\nNuevo"},
      {ID_FILE_OPEN, "Abre un documento existente\nAbrir"},
      {ID_FILE_SAVE, "Guarda el documento activo\nGuardar"},
      {ID_FILE_SAVE_AS, "Guarda el documento activo con otro nombre\nGuardar como"},
      {ID_FILE_PRINT, "Imprime el documento activo\nImprimir"},
      {ID_FILE_MRU_FILE1, "Abre este documento"},
      {ID_APP_EXIT, "Sale de la aplicaci\xF3n\nSalir"},
      {ID_EDIT_UNDO, "Deshace la \xFAltima acci\xF3n\nDeshacer"},
      {ID_EDIT_CUT, "Corta la selecci\xF3n y la pone en el Portapapeles\nCortar"},
      {ID_EDIT_COPY, "Copia la selecci\xF3n y la pone en el Portapapeles\nCopiar"},
      {ID_EDIT_PASTE, "Inserta el contenido del Portapapeles\nPegar"},
      {ID_VIEW_TOOLBAR, "Muestra u oculta la barra de herramientas\nBarra de herramientas"},
      {ID_VIEW_STATUS_BAR, "Muestra u oculta la barra de estado\nBarra de estado"},
      {ID_APP_ABOUT, "Muestra la versi\xF3n del programa\nAcerca de"},
      {ID_NEXT_PANE, "Pasa al panel siguiente\nPanel siguiente"},
      {ID_PREV_PANE, "Vuelve al panel anterior\nPanel anterior"},
  };
  // One registration per command, in table order.
  for (const Prompt& p : kPrompts) mfc::RegisterString(p.command, p.text);

  // Each item is its text, its command and its submenu; the empty items with command 0 mark the
  // separators. The shortcut after a tab is only shown: the accelerators below are what make it
  // work.
  mfc::RegisterMenu(kVtexResource, {
      {"&Archivo", 0, {
          {"&Nuevo\tCtrl+N", ID_FILE_NEW, {}},
          {"&Abrir...\tCtrl+A", ID_FILE_OPEN, {}},
          {"&Guardar\tCtrl+G", ID_FILE_SAVE, {}},
          {"Guardar c&omo...", ID_FILE_SAVE_AS, {}},
          {"", 0, {}},
          {"Archivo reciente", ID_FILE_MRU_FILE1, {}},
          {"", 0, {}},
          {"&Salir", ID_APP_EXIT, {}},
      }},
      {"&Editar", 0, {
          {"&Deshacer\tCtrl+Z", ID_EDIT_UNDO, {}},
          {"", 0, {}},
          {"Cor&tar\tCtrl+X", ID_EDIT_CUT, {}},
          {"&Copiar\tCtrl+C", ID_EDIT_COPY, {}},
          {"&Pegar\tCtrl+V", ID_EDIT_PASTE, {}},
      }},
      {"&Ver", 0, {
          {"Barra de &herramientas", ID_VIEW_TOOLBAR, {}},
          {"Barra de &estado", ID_VIEW_STATUS_BAR, {}},
      }},
      {"Ay&uda", 0, {
          {"&Acerca de Vtex...", ID_APP_ABOUT, {}},
      }},
  });

  // Virtual-key codes for keys that have no character; letter keys below use their uppercase
  // letter.
  constexpr WORD kBack = 0x08, kInsert = 0x2D, kDelete = 0x2E, kF6 = 0x75;
  // Each entry is modifiers, key and command. Ctrl+A opens, to match the Spanish menu's "Abrir".
  // Alt+Backspace, Shift+Delete, Ctrl+Insert and Shift+Insert are second keys for undo, cut, copy
  // and paste, and F6 and Shift+F6 move between panes.
  mfc::RegisterAccelerators(kVtexResource, {
      {FCONTROL, 'N', ID_FILE_NEW},
      {FCONTROL, 'A', ID_FILE_OPEN},
      {FCONTROL, 'G', ID_FILE_SAVE},
      {FCONTROL, 'Z', ID_EDIT_UNDO},
      {FCONTROL, 'X', ID_EDIT_CUT},
      {FCONTROL, 'C', ID_EDIT_COPY},
      {FCONTROL, 'V', ID_EDIT_PASTE},
      {FALT, kBack, ID_EDIT_UNDO},
      {FSHIFT, kDelete, ID_EDIT_CUT},
      {FCONTROL, kInsert, ID_EDIT_COPY},
      {FSHIFT, kInsert, ID_EDIT_PASTE},
      {0, kF6, ID_NEXT_PANE},
      {FSHIFT, kF6, ID_PREV_PANE},
  });

  // A 270 by 110 box with an icon, the version text and one button whose id, IDOK, closes the
  // modal dialog; each rectangle is left, top, right, bottom.
  mfc::RegisterDialog(CAboutDlg::kResource,
                      DialogTemplate{CAboutDlg::kCaption, 270, 110,
                                     {{DialogItem::kIcon, "", CRect(10, 10, 42, 42), 0},
                                      {DialogItem::kStatic, CAboutDlg::kVersion, CRect(60, 22, 260, 40), 0},
                                      {DialogItem::kButton, CAboutDlg::kButton, CRect(180, 72, 258, 98), IDOK}}});

  // Positions count the separators too: Save is button 2, Print button 8 and About button 9, as
  // the tests use them.
  mfc::RegisterToolBar(kVtexResource, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR,
                                       ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
                                       ID_FILE_PRINT, ID_APP_ABOUT});
}
