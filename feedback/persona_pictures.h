// The pictures the general feedback panel may choose from. The images folder
// holds one for each (the avatar generator reads this list).
#pragma once

namespace vantrel {

inline constexpr const char* PANEL_IMAGE_NAMES[] = {
    "fangirl_female.jpg",
    "fanboy_male.jpg",
    "skeptic_female.jpg",
    "skeptic_male.jpg",
    "technoob_male.jpg",
    "technologist_male.jpg",
    "technologist_female.jpg",
    "older_asian_male.jpg",
    "asian_female.jpg",
    "asian_male.jpg",
    "black_female.jpg",
    "black_male.jpg",
    "indian_female.jpg",
    "indian_male.jpg",
    "older_asian_female.jpg",
    "older_black_female.jpg",
    "older_black_male.jpg",
    "older_hispanic_male.jpg",
    "older_indian_male.jpg",
    "older_white_female.jpg",
    "older_white_male.jpg",
    "skeptic.jpg",
    "superfan.jpg",
    "white_female.jpg",
    "white_male.jpg",
    "young_asian_female.jpg",
    "young_asian_male.jpg",
    "young_black_female.jpg",
    "young_blacke_male.jpg",
    "young_hispanic_female.jpg",
    "young_indian_female.jpg",
    "young_white_female.jpg",
};

}  // namespace vantrel
