-- dash comment is not a comment here
SELECT name, count(*) FROM users # hash comment
WHERE name = 'O''Brien' AND id > 10;
/* block */ // slash comment
SELECT "日本語" FROM t;
