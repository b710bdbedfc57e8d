#pragma once

class GameObject;

// The records sheet as a scene editor would lay it out: a tall panel with the three tabs
// (Classic, Challenge, Achievements), their pages built for the most rows they can show, and a
// close button. The sheet's behaviour fills the pages when it opens.
namespace RecordsTemplates {

// The dialog template of DialogType::Records.
GameObject* RecordsSheet(GameObject* parent);

}  // namespace RecordsTemplates
