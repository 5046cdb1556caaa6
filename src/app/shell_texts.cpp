#include "app/shell_texts.hpp"

#include "app/identity.hpp"

namespace mirvo {

shell::ShellTexts shell_texts() {
  return {
      .open_notification = "Открыть",
      .download_saved = "Файл сохранён",
      .download_failed = "Не удалось сохранить файл",
      .save_dialog_title = "Сохранить файл",
      .save_button = "Сохранить",
      .cancel_button = "Отмена",
      .save_image_as = "Сохранить изображение как…",
      .save_video_as = "Сохранить видео как…",
      .save_audio_as = "Сохранить аудио как…",
      .save_link_as = "Сохранить по ссылке как…",
      // The chat's own questions carry the program's name, never an address
      // that a page could choose.
      .dialog_title = std::string(identity::product_name),
      .ok_button = "ОК",
      .leave_page_question = "Покинуть страницу? Внесённые изменения могут не сохраниться.",
      .stay_button = "Остаться",
      .leave_button = "Покинуть",
  };
}

}  // namespace mirvo
